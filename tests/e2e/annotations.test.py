#!/usr/bin/python3
"""Annotations drawn with the mouse through the toolbar end up in the copied image."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from support import desktop as d  # noqa: E402

SELECTION = (300, 400, 900, 700)
TOOLS = ["move", "arrow", "rect", "ellipse", "pen", "text", "blur"]
ORANGE = (255, 141, 72, 255)
CREAM = (253, 244, 233)


def toolbar_left(row):
    """The toolbar's left edge on a screen row through its middle."""
    pixels = d.screen_pixels(0, row, 1920, 1)[0]
    for x, pixel in enumerate(pixels):
        if all(abs(a - b) <= 12 for a, b in zip(pixel, CREAM)):
            return x
    return None


class Annotations(d.AppTestCase):

    def choose(self, tool):
        # Toolbar buttons: 2 px border, 8 px padding, 32 px buttons 3 px apart.
        x = self.left + 10 + TOOLS.index(tool) * 35 + 16
        d.click(x, self.row)
        time.sleep(0.2)

    def test_rectangle_arrow_and_pixelation_are_in_the_copy(self):
        d.key("Print")
        self.app.wait_overlays()
        d.wait_for(lambda: d.shows_dimmed_pattern(100, 900, 20, 20), timeout=5, what="the overlay painted")
        left, top, right, bottom = SELECTION
        d.drag(left, top, right, bottom)
        self.row = bottom + 12 + 23
        self.left = d.wait_for(lambda: toolbar_left(self.row), timeout=5, what="the toolbar")

        self.choose("rect")
        d.drag(350, 450, 500, 550)
        self.choose("arrow")
        d.drag(600, 450, 800, 650)
        self.choose("blur")
        d.drag(550, 600, 850, 690)
        image = self.app.copy_with("Return")
        self.assertEqual((image.width, image.height), (right - left, bottom - top))

        def at(x, y):
            return image.pixel(x - left, y - top)

        self.assertEqual(at(350, 500), ORANGE, "the rectangle's left edge")
        self.assertEqual(at(500, 480), ORANGE, "the rectangle's right edge")
        self.assertEqual(at(700, 550), ORANGE, "the arrow's shaft")
        self.assertEqual(at(420, 500)[:3], d.pattern_rgb(420, 500), "inside the rectangle")
        # Pixelation: flat 6 px cells from the area's corner, across the pattern's own edges.
        self.assertNotEqual(d.pattern_rgb(551, 601), d.pattern_rgb(552, 601))
        self.assertEqual(at(551, 601), at(552, 601))
        self.assertEqual(at(550, 600), at(555, 605))


if __name__ == "__main__":
    unittest.main(verbosity=2)
