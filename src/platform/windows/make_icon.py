#!/usr/bin/env python3
"""Packs PNG images into one Windows .ico file (PNG-compressed entries).
Usage: make_icon.py OUTPUT.ico SIZE:FILE.png..."""
import struct
import sys

entries = []
for argument in sys.argv[2:]:
    size, path = argument.split(":", 1)
    with open(path, "rb") as f:
        entries.append((int(size), f.read()))
header = struct.pack("<HHH", 0, 1, len(entries))
offset = len(header) + 16 * len(entries)
directory, images = b"", b""
for size, data in entries:
    side = 0 if size >= 256 else size  # 0 stands for 256
    directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset + len(images))
    images += data
with open(sys.argv[1], "wb") as f:
    f.write(header + directory + images)
