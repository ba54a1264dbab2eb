#!/usr/bin/python3
"""One overlay per monitor, each exactly over its monitor and showing that
monitor's own pixels; a selection on the second monitor copies its pixels.
Runs in a session with monitors 1024x768 at (0,0) and 1280x720 at (1024,0)."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import desktop as d  # noqa: E402

MONITORS = [(0, 0, 1024, 768), (1024, 0, 1280, 720)]


class TwoMonitors(d.AppTestCase):
    SCREEN = (2304, 768)

    def test_each_monitor_gets_its_own_overlay_and_copy_reads_the_second(self):
        d.xdotool("mousemove", 5, 760)
        d.key("Print")
        overlays = self.app.wait_overlays(count=2)
        self.assertEqual(sorted(d.window_geometry(w) for w in overlays), MONITORS)
        for left, top, width, height in MONITORS:
            d.wait_for(lambda: d.shows_dimmed_pattern(left + width // 2, top + height - 60, 20, 20),
                       timeout=5, what=f"the frozen pixels of the monitor at {left},{top}")
        d.drag(1100, 100, 1400, 300)
        image = self.app.copy_with("Return")
        self.assertEqual((image.width, image.height), (300, 200))
        d.assert_region_is_pattern(self, image, 1100, 100, points=((0, 0), (299, 199), (150, 100), (33, 177)))


if __name__ == "__main__":
    unittest.main(verbosity=2)
