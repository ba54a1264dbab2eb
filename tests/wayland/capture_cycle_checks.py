#!/usr/bin/python3
"""In a Wayland session: "--capture" reaches the running program, which freezes
the screen through the desktop portal and covers each output with a full-screen
overlay showing that output's own pixels under the dim mask; Esc ends the cycle.
Runs inside tests/support/wayland-session."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from support import png  # noqa: E402

BINARY = os.environ["QUORVELLE_BINARY"]
DIM = (20, 12, 4)  # the overlay's dim colour, drawn at half opacity
BLOCK = 16
MAIN_TITLE = "Quorvelle Print"
OVERLAY_TITLE = "Quorvelle Print — Captura"
OUTPUTS = {"HEADLESS-1": {"x": 0, "y": 0, "width": 1280, "height": 800},
           "HEADLESS-2": {"x": 1280, "y": 0, "width": 512, "height": 384}}


def wait_for(predicate, timeout=30.0, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.1)


def output_pixels(name):
    """(width, height, rgb bytes) of an output as the compositor hands it out alone."""
    data = subprocess.run(["grim", "-t", "ppm", "-o", name, "-"], check=True, capture_output=True).stdout
    magic, width, height, depth, rgb = data.split(maxsplit=4)
    assert magic == b"P6" and depth == b"255"
    return int(width), int(height), rgb


def show_block_wallpaper(folder):
    """Tiles every output with 16 x 16 blocks of different colours."""
    rgb = bytearray()
    for y in range(64):
        for x in range(64):
            bx, by = x // BLOCK, y // BLOCK
            rgb += bytes(((bx * 60 + by * 7 + 20) & 255, (by * 55 + 30) & 255, ((bx + by) * 29 + 90) & 255))
    path = os.path.join(folder, "blocks.png")
    with open(path, "wb") as f:
        f.write(png.encode_rgb(64, 64, bytes(rgb)))
    subprocess.run(["swaymsg", "-q", "output", "*", "bg", path, "tile"], check=True)
    for name in OUTPUTS:
        # A block's middle has the block's colour once the wallpaper is drawn.
        def drawn():
            width, _, rgb = output_pixels(name)
            i = (BLOCK // 2 * width + BLOCK + BLOCK // 2) * 3
            return tuple(rgb[i:i + 3]) == (80, 30, 119)
        wait_for(drawn, what=f"the wallpaper on {name}")


def dimmed_mismatches(desktop, shown, block_interiors_only):
    """Pixels of the lower two thirds (the hint and its shadow sit at the top)
    where the overlay does not show the desktop under the dim mask."""
    width, height, before = desktop
    _, _, after = shown
    wrong = 0
    for y in range(height // 3, height, 3):
        for x in range(0, width, 3):
            if block_interiors_only and not all(3 <= v % BLOCK <= BLOCK - 4 for v in (x, y)):
                continue
            i = (y * width + x) * 3
            wrong += any(abs(after[i + c] - (before[i + c] + DIM[c]) / 2) > 3 for c in range(3))
    return wrong


def end_cycle_with_escape():
    # wtype brings a virtual keyboard of its own: a key sent at once may reach
    # the program before the keyboard's key map does.
    subprocess.run(["wtype", "-s", "500", "-k", "Escape"], check=True)
    wait_for(lambda: not windows(OVERLAY_TITLE), what="the overlays to go")


def windows(title):
    """(output, rect, full screen) of every shown window with that title."""
    tree = json.loads(subprocess.run(["swaymsg", "-t", "get_tree"], check=True,
                                     capture_output=True).stdout)
    found = []

    def walk(node, output):
        if node.get("type") == "output":
            output = node["name"]
        if node.get("name") == title and node.get("pid") and node.get("visible"):
            rect = {k: node["rect"][k] for k in ("x", "y", "width", "height")}
            found.append((output, rect, node.get("fullscreen_mode") == 1))
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            walk(child, output)

    walk(tree, None)
    return sorted(found, key=lambda w: w[0])


class WaylandCapture(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="quorvelle-home-")
        self.addCleanup(shutil.rmtree, self.home, ignore_errors=True)
        self.env = dict(os.environ, HOME=self.home, NO_AT_BRIDGE="1",
                        XDG_CONFIG_HOME=os.path.join(self.home, ".config"))
        log = open(os.path.join(self.home, "program.log"), "wb")
        self.addCleanup(log.close)
        self.proc = subprocess.Popen([BINARY], env=self.env, stdout=log, stderr=subprocess.STDOUT)
        self.addCleanup(self.stop)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(10)

    def launch(self, *args):
        return subprocess.run([BINARY, *args], env=self.env, capture_output=True, timeout=20).returncode

    def test_capture_covers_each_output_full_screen_and_esc_ends_it(self):
        show_block_wallpaper(self.home)
        desktop = {name: output_pixels(name) for name in OUTPUTS}
        wait_for(lambda: windows(MAIN_TITLE), what="the main window")
        self.assertEqual(self.launch("--capture"), 0)
        shown = wait_for(lambda: len(windows(OVERLAY_TITLE)) == 2 and windows(OVERLAY_TITLE),
                         what="an overlay on each output")
        self.assertEqual(shown, [(name, rect, True) for name, rect in sorted(OUTPUTS.items())])
        self.assertFalse(windows(MAIN_TITLE), "the cycle hides the main window")
        # The scale-2 output pixel for pixel; the scale-1 one, which the portal's
        # single picture holds enlarged and smoothed, inside the blocks.
        for name, interiors_only in (("HEADLESS-1", True), ("HEADLESS-2", False)):
            wait_for(lambda: dimmed_mismatches(desktop[name], output_pixels(name), interiors_only) == 0,
                     what=f"{name} to show its own pixels under the dim mask")

        end_cycle_with_escape()
        self.assertIsNone(self.proc.poll())

        # The next request finds the overlays ready again.
        self.assertEqual(self.launch("--capture"), 0)
        wait_for(lambda: len(windows(OVERLAY_TITLE)) == 2, what="the overlays of a second cycle")
        end_cycle_with_escape()


if __name__ == "__main__":
    unittest.main(verbosity=2)
