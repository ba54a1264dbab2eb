#!/usr/bin/python3
"""The settings view as a user drives it: a recorded shortcut survives a restart,
the launch switch writes and removes the login entry, a broken file gives the
defaults."""
import json
import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import desktop as d  # noqa: E402

# Places in the main window (centred at 750,295 on the 1920x1080 screen).
SETTINGS_BUTTON = (750 + 331, 295 + 24)
RECORDER = (750 + 335, 295 + 128)
CLOSE_TO_TRAY = (750 + 397, 295 + 22)
LAUNCH_SWITCH = (750 + 354, 295 + 209)
SWITCH_TRACK_OFF = ((750 + 366, 295 + 209), (234, 231, 230))


def open_settings():
    """Opens the settings view and waits until it is laid out with its own fonts."""
    d.click(*SETTINGS_BUTTON)
    (x, y), colour = SWITCH_TRACK_OFF
    d.wait_for(lambda: all(abs(a - b) <= 4 for a, b in zip(d.screen_pixels(x, y, 1, 1)[0][0], colour)),
               timeout=10, what="the settings view")


class Settings(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="quorvelle-home-")
        self.addCleanup(shutil.rmtree, self.home, True)

    def start(self):
        app = d.App(home=self.home).start()
        self.addCleanup(app.stop)
        app.wait_ready()
        return app

    def assert_captures_with(self, app, key, other):
        d.key(other)
        time.sleep(1.0)
        self.assertFalse(d.visible_windows(d.OVERLAY_TITLE), f"{other} must not capture")
        d.key(key)
        app.wait_overlays()
        app.end_cycle_with("Escape")

    def test_recorded_shortcut_is_saved_and_used_after_a_restart(self):
        app = self.start()
        open_settings()
        d.click(*RECORDER)
        time.sleep(0.3)
        d.key("ctrl+alt+k")
        d.wait_for(lambda: os.path.exists(app.settings_path), what="settings.json")
        with open(app.settings_path) as f:
            self.assertEqual(json.load(f)["hotkey"], "Ctrl+Alt+K")
        app.stop()

        app = self.start()
        self.assert_captures_with(app, "ctrl+alt+k", other="Print")

    def test_a_letter_is_recorded_and_grabbed_as_the_layout_types_it(self):
        self.addCleanup(d.run, "setxkbmap", "us")
        # French swaps A and Q against the US positions; Russian types no Latin
        # letter, so its keys stand for the letters of their US positions (л is K).
        for layout, typed, other, recorded in (("fr", "ctrl+alt+a", "ctrl+alt+q", "Ctrl+Alt+A"),
                                               ("ru", "ctrl+alt+Cyrillic_el", "ctrl+alt+Cyrillic_de",
                                                "Ctrl+Alt+K")):
            with self.subTest(layout=layout):
                d.run("setxkbmap", layout)
                self.home = tempfile.mkdtemp(prefix="quorvelle-home-")
                self.addCleanup(shutil.rmtree, self.home, True)
                app = self.start()
                open_settings()
                d.click(*RECORDER)
                time.sleep(0.3)
                d.key(typed)

                def saved():
                    with open(app.settings_path) as f:
                        return json.load(f)["hotkey"] == recorded
                d.wait_for(lambda: os.path.exists(app.settings_path) and saved(),
                           what=f"{recorded} in settings.json")
                self.assert_captures_with(app, typed, other=other)
                app.stop()

    def test_hiding_the_window_while_recording_gives_the_shortcut_back(self):
        app = self.start()
        open_settings()
        d.click(*RECORDER)
        time.sleep(0.3)
        d.click(*CLOSE_TO_TRAY)
        d.wait_for(lambda: not d.visible_windows(d.MAIN_TITLE), what="the window in the tray")
        d.key("Print")
        app.wait_overlays()
        app.end_cycle_with("Escape")

    def test_launch_switch_writes_and_removes_the_login_entry(self):
        app = self.start()
        open_settings()
        d.click(*LAUNCH_SWITCH)
        d.wait_for(lambda: os.path.exists(app.autostart_path), what="the autostart entry")
        with open(app.autostart_path) as f:
            entry = f.read()
        self.assertIn("Name=Quorvelle Print\n", entry)
        self.assertIn(f"{os.path.realpath(d.BINARY)} --autostart", entry)
        with open(app.settings_path) as f:
            self.assertEqual(f.read(), '{\n  "hotkey": null,\n  "launchAtLogin": true,\n  "startHidden": true\n}')
        d.click(*LAUNCH_SWITCH)
        d.wait_for(lambda: not os.path.exists(app.autostart_path), what="the entry removed")

    def test_a_file_with_a_duplicated_key_gives_the_defaults_and_keeps_the_login_entry(self):
        app = d.App(home=self.home)
        os.makedirs(os.path.dirname(app.settings_path))
        with open(app.settings_path, "w") as f:
            f.write('{"hotkey": "Ctrl+Alt+K", "launchAtLogin": true, "startHidden": true, "launchAtLogin": true}')
        os.makedirs(os.path.dirname(app.autostart_path))
        with open(app.autostart_path, "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Quorvelle Print\nExec=/old/path --autostart\n")
        with open(app.autostart_path) as f:
            entry = f.read()
        app = self.start()
        self.assert_captures_with(app, "Print", other="ctrl+alt+k")
        with open(app.autostart_path) as f:
            self.assertEqual(f.read(), entry, "settings that cannot be read leave the login entry alone")


if __name__ == "__main__":
    unittest.main(verbosity=2)
