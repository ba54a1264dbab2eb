#!/usr/bin/python3
"""Reads the clipboard from the X side as image/png, as wine bridges it, and
checks its pixels against the PNG the Windows clipboard test put there (the
8-bit RGBA fixture of support/png_fixtures.hpp)."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from support import png  # noqa: E402

EXPECTED = {(0, 0): (255, 0, 0, 255), (1, 0): (0, 255, 0, 128),
            (0, 1): (0, 0, 255, 0), (1, 1): (10, 20, 30, 40)}

data = subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-o"],
                      capture_output=True, timeout=30).stdout
if not data.startswith(png.SIGNATURE):
    sys.exit("the clipboard holds no PNG on the X side")
image = png.decode(data)
got = {(x, y): tuple(image.pixel(x, y)) for x in range(image.width) for y in range(image.height)}
if (image.width, image.height) != (2, 2) or got != EXPECTED:
    sys.exit(f"the clipboard's PNG differs: {image.width}x{image.height} {got}")
print("clipboard: the PNG reads back pixel-exact from the X side")
