#!/usr/bin/python3
"""Start-up, the tray, the single instance and quitting, seen from outside."""
import os
import sys
import threading
import time
import unittest

from Xlib import X, display as xdisplay

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import desktop as d  # noqa: E402

MENU = ["Capturar tela", "Abrir Quorvelle Print", "", "Sair"]


class SilentClipboardManager:
    """A clipboard manager that takes every request to save the clipboard and
    never answers it. When a request comes it calls `look` and keeps the result."""

    def __init__(self, look):
        self.seen = []
        self._look = look
        self._display = xdisplay.Display()
        self._window = self._display.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self._save_targets = self._display.intern_atom("SAVE_TARGETS")
        self._window.set_selection_owner(self._display.intern_atom("CLIPBOARD_MANAGER"), X.CurrentTime)
        self._display.sync()
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            event = self._display.next_event()
            if event.type == X.SelectionRequest and event.target == self._save_targets:
                self.seen.append(self._look())


class Startup(unittest.TestCase):
    def setUp(self):
        self.tray = d.TrayWatcher()
        self.addCleanup(self.tray.close)

    def start(self, *args):
        app = d.App(args=args).start()
        self.addCleanup(app.cleanup)
        return app

    def menu_labels(self):
        return [entry.get("label", "") if entry.get("type") != "separator" else ""
                for entry in self.tray.ask("layout")]

    def test_window_tray_second_launch_and_quit(self):
        app = self.start()
        window = app.wait_main_window()
        self.assertEqual(d.window_geometry(window), ((1920 - 420) // 2, (1080 - 490) // 2, 420, 490))
        self.assertEqual(self.menu_labels(), MENU)
        self.assertIn("Quorvelle Print", str(self.tray.ask("properties").get("ToolTip")))

        # A second launch hands over and brings the minimised, then the hidden window back.
        d.xdotool("windowminimize", "--sync", window)
        self.assertEqual(app.launch_again(), 0)
        app.wait_main_window()
        d.close_window(window)  # a system close request hides the window
        d.wait_for(lambda: not d.visible_windows(d.MAIN_TITLE), what="main window hidden")
        self.assertIsNone(app.proc.poll(), "closing the window does not end the program")
        self.assertEqual(app.launch_again(), 0)
        app.wait_main_window()

        self.tray.ask("click", "Sair")
        self.assertEqual(app.proc.wait(15), 0)

    def test_login_start_stays_in_the_tray_until_opened(self):
        app = self.start("--autostart")
        self.tray.ask("wait-item")
        time.sleep(1.5)
        self.assertFalse(d.visible_windows(d.MAIN_TITLE))
        self.tray.ask("click", "Abrir Quorvelle Print")
        window = app.wait_main_window()
        d.close_window(window)
        d.wait_for(lambda: not d.visible_windows(d.MAIN_TITLE), what="main window hidden")
        self.tray.ask("activate")  # a left click on the icon
        app.wait_main_window()

    def test_quitting_while_work_runs_ends_cleanly(self):
        """Quit with the overlay up, and with a save dialog waiting for the user."""
        for save_dialog_open in (False, True):
            with self.subTest(save_dialog_open=save_dialog_open):
                app = self.start()
                app.wait_ready()
                self.tray.ask("wait-item")
                d.key("Print")
                app.wait_overlays()
                if save_dialog_open:
                    d.drag(200, 300, 450, 420)
                    app.end_cycle_with("ctrl+s")
                    d.wait_for(lambda: d.visible_windows("Salvar captura"), what="the save dialog")
                self.tray.ask("click", "Sair")
                self.assertEqual(app.proc.wait(15), 0, app.output())

    def test_quit_after_a_copy_looks_gone_before_the_clipboard_hand_over(self):
        app = self.start()
        app.wait_ready()
        item_bus_name = self.tray.ask("wait-item").split("/")[0]

        def still_there():
            owned = d.run("dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                          "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                          f"string:{item_bus_name}").stdout.decode()
            windows = d.visible_windows(d.MAIN_TITLE) + d.visible_windows(d.OVERLAY_TITLE)
            return {"tray icon": "boolean true" in owned, "windows": windows}

        manager = SilentClipboardManager(still_there)
        d.key("Print")
        app.wait_overlays()
        d.drag(300, 300, 400, 380)
        self.assertIsNotNone(app.copy_with("ctrl+c"))
        self.assertEqual(app.launch_again(), 0)
        app.wait_main_window()

        self.tray.ask("click", "Sair")
        self.assertEqual(app.proc.wait(30), 0)
        self.assertEqual(manager.seen, [{"tray icon": False, "windows": []}])


if __name__ == "__main__":
    unittest.main(verbosity=2)
