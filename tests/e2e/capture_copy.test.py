#!/usr/bin/python3
"""The capture cycle as a user runs it: shortcut, frozen overlay, drag, copy or
cancel, on a desktop showing a known pattern."""
import os
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import desktop as d  # noqa: E402

COPIED = "Captura copiada para a área de transferência"


class CaptureCycle(d.AppTestCase):

    def setUp(self):
        self.assertIsNone(self.app.proc.poll(), "the program ended")
        if d.visible_windows(d.OVERLAY_TITLE):  # left open by a failed test
            self.app.end_cycle_with("Escape")
        d.xdotool("mousemove", 1800, 1000)

    def capture(self):
        """Opens a cycle with the shortcut."""
        d.key("Print")
        return self.wait_painted_overlay()

    def capture_held_then_press(self, *keys):
        """Opens a cycle with the shortcut held down until the overlay shows,
        and presses the keys right after its release. The program is stopped
        across the release and the keys: they reach the X server before the
        program has seen the release, as on a busy machine."""
        d.xdotool("keydown", "Print")
        self.wait_painted_overlay()
        self.app.proc.send_signal(signal.SIGSTOP)
        try:
            d.xdotool("keyup", "Print")
            d.key(*keys)
        finally:
            self.app.proc.send_signal(signal.SIGCONT)

    def wait_painted_overlay(self):
        overlay = self.app.wait_overlays()[0]
        d.wait_for(lambda: d.shows_dimmed_pattern(100, 900, 20, 20), timeout=5, what="the overlay painted")
        return overlay

    def test_copy_puts_exactly_the_selected_pixels_on_the_clipboard(self):
        notifications = d.NotificationWatch()
        self.addCleanup(notifications.close)

        overlay = self.capture()
        self.assertEqual(d.window_geometry(overlay), (0, 0, *self.SCREEN))
        self.assertFalse(d.visible_windows(d.MAIN_TITLE), "the main window is hidden by the capture")
        # The overlay shows the frozen desktop under the half-transparent dim mask.
        d.wait_for(lambda: d.shows_dimmed_pattern(200, 600, 40, 40), timeout=5,
                   what="the frozen desktop, dimmed, on the overlay")

        d.drag(300, 400, 620, 610)
        image = self.app.copy_with("Return")
        self.assertEqual((image.width, image.height), (320, 210))
        d.assert_region_is_pattern(self, image, 300, 400)
        d.wait_for(lambda: notifications.seen(COPIED), what="the copy notification")
        self.assertFalse(d.visible_windows(d.MAIN_TITLE), "the main window stays hidden")

    def test_a_copy_key_reaching_a_busy_page_before_the_release_copies_the_dragged_region(self):
        """On a busy machine the page can get the key pressed just after the
        drag's release before that release: the web view queues pointer and
        key events apart. The pages' web processes are stopped across the
        release and the key to make that order certain."""
        self.capture()
        d.xdotool("mousemove", 300, 400)
        d.xdotool("mousedown", 1)
        d.xdotool("mousemove", 450, 500)
        time.sleep(0.2)
        pages = d.web_processes(self.app.proc.pid)
        self.assertTrue(pages, "the program has web processes")
        resume = lambda: [os.kill(pid, signal.SIGCONT) for pid in pages]  # noqa: E731
        self.addCleanup(resume)
        for pid in pages:
            os.kill(pid, signal.SIGSTOP)
        d.xdotool("mousemove", 620, 610)
        d.xdotool("mouseup", 1)
        d.clear_clipboard()
        d.key("Return")
        time.sleep(0.5)  # the host has queued the release and sent the key
        resume()
        image = d.wait_for(d.clipboard_png, what="a PNG on the clipboard")
        self.assertEqual((image.width, image.height), (320, 210))
        d.assert_region_is_pattern(self, image, 300, 400)
        self.app.wait_no_overlay()

    def test_escape_and_right_click_end_the_cycle(self):
        self.capture()
        self.app.end_cycle_with("Escape")
        self.capture()
        d.click(900, 500, button=3)
        self.app.wait_no_overlay()

    def test_right_click_on_a_selection_drops_it_and_keeps_the_overlay(self):
        self.capture()
        d.drag(500, 500, 700, 650)
        d.click(600, 560, button=3)
        time.sleep(0.5)
        self.assertTrue(d.visible_windows(d.OVERLAY_TITLE))
        self.app.end_cycle_with("Escape")

    def test_two_quick_presses_open_one_cycle(self):
        d.xdotool("key", "Print", "Print")
        self.app.wait_overlays()
        time.sleep(1.0)
        self.app.end_cycle_with("Escape")
        # A second, dropped request would have opened a new cycle by now.
        time.sleep(1.0)
        self.assertFalse(d.visible_windows(d.OVERLAY_TITLE))

    def test_each_cycle_ends_on_the_first_press_of_its_key(self):
        # A key left over from the previous cycle's end must not eat the next
        # cycle's first key; several cycles in a row make a lost key show.
        for round_keys in ("Escape", "Escape", "Return", "Escape", "ctrl+c") * 2:
            with self.subTest(round_keys=round_keys):
                self.capture()
                if round_keys != "Escape":
                    d.drag(300, 400, 420, 480)
                self.app.end_cycle_with(round_keys)

    def test_a_shortcut_held_until_the_overlay_shows_leaves_the_keys_working(self):
        # The shortcut's own key grab lasts until its key is released; the
        # overlay must hold the keyboard before that, or a key typed right
        # after the release reaches no window. And the next held press must
        # open the next cycle.
        for cycle in range(2):
            with self.subTest(cycle=cycle):
                self.capture_held_then_press("Escape")
                self.app.wait_no_overlay(timeout=5)

    def test_a_cycle_ended_while_its_shortcut_is_still_down_lets_the_next_press_open_one(self):
        # The key's release then lands in whatever window has the keyboard.
        d.xdotool("keydown", "Print")
        self.app.wait_overlays()
        self.app.end_cycle_with("Escape")
        d.xdotool("keyup", "Print")
        self.capture()
        self.app.end_cycle_with("Escape")

    def test_the_next_capture_after_a_cancel_freezes_the_new_desktop(self):
        self.capture()
        self.app.end_cycle_with("Escape")
        self.capture()
        d.drag(1000, 100, 1100, 180)
        image = self.app.copy_with("ctrl+c")
        self.assertEqual((image.width, image.height), (100, 80))
        d.assert_region_is_pattern(self, image, 1000, 100)


if __name__ == "__main__":
    unittest.main(verbosity=2)
