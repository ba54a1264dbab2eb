#!/usr/bin/python3
"""With PrintScreen held by another X client, Ctrl+Shift+P is the shortcut in force."""
import os
import sys
import unittest

from Xlib import X, XK, display as xdisplay

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import desktop as d  # noqa: E402


class ShortcutFallback(unittest.TestCase):
    def setUp(self):
        # Another program holds Print (with every lock-key variant).
        self.other = xdisplay.Display()
        root = self.other.screen().root
        keycode = self.other.keysym_to_keycode(XK.string_to_keysym("Print"))
        for mods in (0, X.LockMask, X.Mod2Mask, X.LockMask | X.Mod2Mask):
            root.grab_key(keycode, mods, True, X.GrabModeAsync, X.GrabModeAsync)
        self.other.sync()
        self.addCleanup(self.other.close)
        self.app = d.App().start()
        self.addCleanup(self.app.cleanup)
        self.app.wait_ready()

    def test_ctrl_shift_p_captures(self):
        d.key("Print")
        d.xdotool("sleep", "1")
        self.assertFalse(d.visible_windows(d.OVERLAY_TITLE), "Print belongs to the other program")
        d.key("ctrl+shift+p")
        self.app.wait_overlays()
        self.app.end_cycle_with("Escape")


if __name__ == "__main__":
    unittest.main(verbosity=2)
