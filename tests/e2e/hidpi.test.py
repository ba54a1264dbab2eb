#!/usr/bin/python3
"""With the desktop scaled by 2 (GDK_SCALE=2) the overlay still covers the
monitor exactly and a copy keeps the full physical resolution."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import desktop as d  # noqa: E402


class HiDpi(d.AppTestCase):
    APP_ENV = {"GDK_SCALE": "2"}

    def test_overlay_covers_the_monitor_and_copies_physical_pixels(self):
        d.key("Print")
        overlay = self.app.wait_overlays()[0]
        self.assertEqual(d.window_geometry(overlay), (0, 0, 1920, 1080))
        d.drag(300, 400, 620, 610)
        image = self.app.copy_with("Return")
        self.assertEqual((image.width, image.height), (320, 210))
        d.assert_region_is_pattern(self, image, 300, 400, points=((0, 0), (319, 209), (160, 105), (41, 7)))


if __name__ == "__main__":
    unittest.main(verbosity=2)
