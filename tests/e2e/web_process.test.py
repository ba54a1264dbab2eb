#!/usr/bin/python3
"""The pages' web processes dying under the program: no dead overlay is left
over the desktop, the shortcut keeps working and every page comes back."""
import os
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import desktop as d  # noqa: E402


class DyingWebProcesses(d.AppTestCase):

    def setUp(self):
        self.assertIsNone(self.app.proc.poll(), "the program ended")
        d.xdotool("mousemove", 1800, 1000)

    def kill_pages(self):
        pids = d.web_processes(self.app.proc.pid)
        self.assertTrue(pids, "the program has web processes")
        for pid in pids:
            os.kill(pid, signal.SIGKILL)

    def capture_and_cancel(self):
        d.key("Print")
        self.app.wait_overlays()
        d.wait_for(lambda: d.shows_dimmed_pattern(100, 900, 20, 20), timeout=5, what="the overlay painted")
        self.app.end_cycle_with("Escape")

    def pages_back(self):
        """Waits until the pages have loaded again, the main window's shown by a
        second launch. (A capture asked for while an overlay's page is still
        loading waits only about 2 s for it.)"""
        self.assertEqual(self.app.launch_again(), 0)
        self.app.wait_ready()

    def test_pages_dying_under_a_shown_overlay_end_the_cycle(self):
        d.key("Print")
        self.app.wait_overlays()
        self.kill_pages()
        self.app.wait_no_overlay(timeout=5)
        # The keyboard is free again and the next capture is not dropped.
        self.pages_back()
        self.capture_and_cancel()

    def test_pages_dying_while_hidden_come_back(self):
        self.capture_and_cancel()
        self.kill_pages()
        self.pages_back()
        self.capture_and_cancel()


if __name__ == "__main__":
    unittest.main(verbosity=2)
