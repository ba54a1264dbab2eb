#!/usr/bin/python3
"""In a Wayland session: "--capture" reaches the running program, which freezes
each output at its own physical pixels and covers it with a full-screen overlay
showing them under the dim mask; Esc ends the cycle; a region dragged out with
the pointer on either output (scale 1 or 2) reaches the clipboard pixel for
pixel as the output shows it. Runs inside tests/support/wayland-session."""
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
from support.desktop import DIM, MAIN_TITLE, OVERLAY_TITLE, wait_for  # noqa: E402

BINARY = os.environ["QUORVELLE_BINARY"]
BUILD = os.path.dirname(BINARY)  # the tests are built beside the program
BLOCK = 16
# Places and sizes in layout coordinates, and scales.
OUTPUTS = {"HEADLESS-1": {"x": 0, "y": 0, "width": 1280, "height": 800},
           "HEADLESS-2": {"x": 1280, "y": 0, "width": 512, "height": 384}}
SCALES = {"HEADLESS-1": 1, "HEADLESS-2": 2}
LAYOUT = (1792, 800)
# How long a wait that reads whole outputs (grim, then every third pixel in
# Python) may take on a loaded machine.
OUTPUT_WAIT = 60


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
        wait_for(drawn, what=f"the wallpaper on {name}", timeout=OUTPUT_WAIT)


def dimmed_mismatches(desktop, shown):
    """Pixels of the lower two thirds (the hint and its shadow sit at the top)
    where the overlay does not show the desktop under the dim mask."""
    width, height, before = desktop
    _, _, after = shown
    wrong = 0
    for y in range(height // 3, height, 3):
        for x in range(0, width, 3):
            i = (y * width + x) * 3
            wrong += any(abs(after[i + c] - (before[i + c] + DIM[c]) / 2) > 3 for c in range(3))
    return wrong


def press(key):
    # wtype brings a virtual keyboard of its own: a key sent at once may reach
    # the program before the keyboard's key map does.
    subprocess.run(["wtype", "-s", "500", "-k", key], check=True)


def end_cycle_with_escape():
    press("Escape")
    wait_for(lambda: not windows(OVERLAY_TITLE), what="the overlays to go")


class Pointer:
    """The session's pointer, through a virtual pointer device (the headless
    seat has none of its own). Positions are in layout coordinates."""

    def __init__(self):
        self.proc = subprocess.Popen([os.path.join(BUILD, "tests", "virtual-pointer"), *map(str, LAYOUT)],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def send(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        answer = self.proc.stdout.readline().strip()
        if answer != "ok":
            raise AssertionError(f"virtual pointer: {command}: {answer or 'no answer'}")

    def drag(self, x1, y1, x2, y2, steps=8):
        # Paced as a hand would move, as the X11 tests' drag is.
        self.send(f"move {x1} {y1}")
        time.sleep(0.05)
        self.send("down")
        for i in range(1, steps + 1):
            self.send(f"move {x1 + (x2 - x1) * i // steps} {y1 + (y2 - y1) * i // steps}")
            time.sleep(0.02)
        self.send("up")

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(10)
        self.proc.stdout.close()


def clipboard_png():
    result = subprocess.run(["wl-paste", "--no-newline", "--type", "image/png"], capture_output=True, timeout=10)
    if result.returncode != 0 or not result.stdout.startswith(png.SIGNATURE):
        return None
    return png.decode(result.stdout)


def pixel(picture, x, y):
    """The RGB bytes at (x, y) of an output's (width, height, rgb) picture."""
    width, _, rgb = picture
    i = (y * width + x) * 3
    return rgb[i:i + 3]


def crop(picture, left, top, width, height):
    """RGBA bytes of a rectangle of an output's (width, height, rgb) picture."""
    picture_width, _, rgb = picture
    out = bytearray()
    for y in range(top, top + height):
        for x in range(left, left + width):
            i = (y * picture_width + x) * 3
            out += rgb[i:i + 3] + b"\xff"
    return bytes(out)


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
        # The seat gains its pointer before the program starts: a program told
        # of a new pointer later binds it a moment after, and loses what comes first.
        self.pointer = Pointer()
        self.addCleanup(self.pointer.close)
        # The pointer rests where neither its cursor nor the crosshair the overlay
        # draws through it covers a compared pixel (the top third, a column
        # between two compared ones).
        self.pointer.send("move 1000 100")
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
        for name in OUTPUTS:
            wait_for(lambda: dimmed_mismatches(desktop[name], output_pixels(name)) == 0,
                     what=f"{name} to show its own pixels under the dim mask", timeout=OUTPUT_WAIT)

        end_cycle_with_escape()
        self.assertIsNone(self.proc.poll())

        # The next request finds the overlays ready again.
        self.assertEqual(self.launch("--capture"), 0)
        wait_for(lambda: len(windows(OVERLAY_TITLE)) == 2, what="the overlays of a second cycle")
        end_cycle_with_escape()

    def test_a_region_copied_on_each_output_has_that_outputs_exact_pixels(self):
        show_block_wallpaper(self.home)
        desktop = {name: output_pixels(name) for name in OUTPUTS}
        wait_for(lambda: windows(MAIN_TITLE), what="the main window")
        # A region in each output's own layout coordinates, off the block grid,
        # so that a shifted or scaled copy shows.
        regions = {"HEADLESS-1": (101, 403, 421, 613), "HEADLESS-2": (37, 153, 237, 283)}
        for name, (x1, y1, x2, y2) in regions.items():
            with self.subTest(output=name):
                subprocess.run(["wl-copy", "--clear"], check=True)
                self.assertEqual(self.launch("--capture"), 0)
                wait_for(lambda: len(windows(OVERLAY_TITLE)) == 2, what="an overlay on each output")
                origin = OUTPUTS[name]
                wait_for(lambda: dimmed_mismatches(desktop[name], output_pixels(name)) == 0,
                         what=f"{name} to show the frozen desktop", timeout=OUTPUT_WAIT)
                self.pointer.drag(origin["x"] + x1, origin["y"] + y1, origin["x"] + x2, origin["y"] + y2)
                scale = SCALES[name]
                # The key goes in only once the page has the selection: its
                # middle then shows the desktop undimmed.
                middle = ((x1 + x2) // 2 * scale, (y1 + y2) // 2 * scale)
                wait_for(lambda: pixel(output_pixels(name), *middle) == pixel(desktop[name], *middle),
                         what=f"the selection drawn on {name}", timeout=OUTPUT_WAIT)
                press("Return")
                wait_for(lambda: not windows(OVERLAY_TITLE), what="the overlays to go")
                image = wait_for(clipboard_png, what="a PNG on the clipboard")
                width, height = (x2 - x1) * scale, (y2 - y1) * scale
                self.assertEqual((image.width, image.height), (width, height))
                expected = crop(desktop[name], x1 * scale, y1 * scale, width, height)
                wrong = sum(image.rgba[i:i + 4] != expected[i:i + 4] for i in range(0, len(expected), 4))
                self.assertEqual(wrong, 0, f"of {width * height} pixels")


if __name__ == "__main__":
    unittest.main(verbosity=2)
