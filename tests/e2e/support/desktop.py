"""Drives the real program from outside, as a user would: X input through xdotool,
screen pixels through Xlib, the clipboard through xclip, notifications off the bus.

Every test runs inside tests/support/desktop-session (Xvfb, openbox, D-Bus, dunst).
"""
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from Xlib import X, display as xdisplay

from . import png

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
BINARY = os.environ.get("QUORVELLE_BINARY", os.path.join(ROOT, "build", "quorvelle-print"))
MAIN_TITLE = "Quorvelle Print"
INK = (45, 20, 5)
OVERLAY_TITLE = "Quorvelle Print — Captura"


def wait_for(predicate, timeout=20.0, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(interval)


def run(*args, check=True, **kwargs):
    return subprocess.run(args, check=check, capture_output=True, **kwargs)


# ------------------------------------------------------------------ screen pattern

def pattern_rgb(x, y):
    """The colour the test pattern has at desktop pixel (x, y): 8 x 8 blocks."""
    bx, by = x // 8, y // 8
    return ((bx * 37 + by * 11) & 255, (by * 53 + 7) & 255, (bx * 19 + by * 29 + 91) & 255)


def _pattern_row_bgrx(y, width):
    by = y // 8
    blocks = []
    for bx in range((width + 7) // 8):
        r, g, b = pattern_rgb(bx * 8, by * 8)
        blocks.append(bytes((b, g, r, 0)) * 8)
    return b"".join(blocks)[:width * 4]


def paint_root_pattern(width, height):
    """Makes the test pattern the root window's background, so the desktop shows
    it wherever no window covers it."""
    d = xdisplay.Display()
    screen = d.screen()
    root = screen.root
    depth = screen.root_depth
    pixmap = root.create_pixmap(width, height, depth)
    gc = pixmap.create_gc()
    for top in range(0, height, 8):
        rows = min(8, height - top)
        pixmap.put_image(gc, 0, top, width, rows, X.ZPixmap, depth, 0,
                         _pattern_row_bgrx(top, width) * rows)
    root.change_attributes(background_pixmap=pixmap)
    root.clear_area(0, 0, 0, 0)
    d.sync()
    d.close()


def assert_region_is_pattern(test, image, left, top, points=None):
    """The image shows the test pattern as the desktop has it from (left, top):
    at every pixel, or at the given (x, y) points of the image."""
    points = points or [(x, y) for y in range(image.height) for x in range(image.width)]
    mismatches = [(x, y) for x, y in points
                  if image.pixel(x, y) != (*pattern_rgb(left + x, top + y), 255)]
    test.assertEqual(mismatches[:5], [], f"{len(mismatches)} pixels differ from the desktop")


DIM = (20, 12, 4)  # the overlay's dim colour, drawn at half opacity


def shows_dimmed_pattern(left, top, width, height):
    """Whether the screen shows the pattern under an overlay's dim mask there."""
    shown = screen_pixels(left, top, width, height)
    return all(abs(got - (p + c) / 2) <= 3
               for y in range(0, height, 3) for x in range(0, width, 3)
               for got, p, c in zip(shown[y][x], pattern_rgb(left + x, top + y), DIM))


def screen_pixels(x, y, width, height):
    """RGB tuples of a rectangle of the screen as it is shown now, row by row."""
    d = xdisplay.Display()
    image = d.screen().root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
    d.close()
    raw = image.data
    return [[(raw[(row * width + col) * 4 + 2], raw[(row * width + col) * 4 + 1],
              raw[(row * width + col) * 4]) for col in range(width)] for row in range(height)]


# ------------------------------------------------------------------ windows and input

def xdotool(*args, check=True):
    return run("xdotool", *[str(a) for a in args], check=check).stdout.decode().strip()


def visible_windows(name):
    out = xdotool("search", "--onlyvisible", "--name", f"^{name}$", check=False)
    return [w for w in out.split() if w]


def window_geometry(window):
    """(x, y, width, height) of a window's inside on the desktop."""
    out = run("xwininfo", "-id", window).stdout.decode()
    fields = {}
    for line in out.splitlines():
        if ":" in line:
            key, _, value = line.strip().partition(":")
            fields[key.strip()] = value.strip()
    return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
            int(fields["Width"]), int(fields["Height"]))


def drag(x1, y1, x2, y2, steps=8):
    xdotool("mousemove", x1, y1)
    time.sleep(0.05)
    xdotool("mousedown", 1)
    for i in range(1, steps + 1):
        xdotool("mousemove", x1 + (x2 - x1) * i // steps, y1 + (y2 - y1) * i // steps)
        time.sleep(0.02)
    xdotool("mouseup", 1)
    time.sleep(0.1)


def key(*names):
    xdotool("key", "--clearmodifiers", *names)


def click(x, y, button=1):
    xdotool("mousemove", x, y)
    time.sleep(0.05)
    xdotool("click", button)


# ------------------------------------------------------------------ clipboard

def clipboard_targets():
    result = run("xclip", "-selection", "clipboard", "-t", "TARGETS", "-o", check=False, timeout=10)
    return result.stdout.decode().split() if result.returncode == 0 else []


def web_processes(parent):
    """The PIDs of the program's web processes: its children named so."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        if ppid == parent and name.startswith("WebKitWebProces"):
            found.append(int(entry))
    return found


def process_environment(pid):
    """The environment the process was started with."""
    with open(f"/proc/{pid}/environ", "rb") as f:
        entries = f.read().split(b"\0")
    return dict(e.decode().split("=", 1) for e in entries if b"=" in e)


def clipboard_png():
    result = run("xclip", "-selection", "clipboard", "-t", "image/png", "-o", check=False, timeout=10)
    if result.returncode != 0 or not result.stdout.startswith(png.SIGNATURE):
        return None
    return png.decode(result.stdout)


def clear_clipboard():
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=b"", check=True, timeout=10)


# ------------------------------------------------------------------ notifications

class NotificationWatch:
    """Records the bodies of notifications sent on the session bus."""

    def __init__(self):
        self._log = tempfile.NamedTemporaryFile(prefix="notify-", delete=False)
        self._proc = subprocess.Popen(
            ["dbus-monitor", "--session", "interface='org.freedesktop.Notifications',member='Notify'"],
            stdout=self._log, stderr=subprocess.DEVNULL)
        time.sleep(0.3)

    def text(self):
        with open(self._log.name, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def seen(self, body):
        return f'"{body}"' in self.text()

    def close(self):
        self._proc.terminate()
        self._proc.wait()
        os.unlink(self._log.name)


# ------------------------------------------------------------------ the program

class App:
    """One run of the program with its own HOME and XDG folders."""

    def __init__(self, home=None, args=(), env=None):
        self.home = home or tempfile.mkdtemp(prefix="quorvelle-home-")
        self.env = dict(os.environ)
        self.env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "NO_AT_BRIDGE": "1",
        })
        self.env.update(env or {})
        self.args = list(args)
        self.proc = None

    @property
    def settings_path(self):
        return os.path.join(self.home, ".config", "app.quorvelle.print", "settings.json")

    @property
    def autostart_path(self):
        return os.path.join(self.home, ".config", "autostart", "app.quorvelle.print.desktop")

    def start(self):
        self.log_path = os.path.join(self.home, "program.log")
        with open(self.log_path, "wb") as log:
            self.proc = subprocess.Popen([BINARY, *self.args], env=self.env,
                                         stdout=log, stderr=subprocess.STDOUT)
        return self

    def launch_again(self, *args, timeout=20):
        """A second launch of the program; returns its exit status."""
        return subprocess.run([BINARY, *args], env=self.env, capture_output=True,
                              timeout=timeout).returncode

    def wait_main_window(self, timeout=30):
        return wait_for(lambda: visible_windows(MAIN_TITLE), timeout, what="main window")[0]

    def wait_overlays(self, count=1, timeout=20):
        """The overlays once they lie on the screen: an overlay is mapped off
        every monitor first, until its page has drawn."""
        def on_screen():
            shown = [w for w in visible_windows(OVERLAY_TITLE) if window_geometry(w)[0] >= 0]
            return len(shown) >= count and shown
        return wait_for(on_screen, timeout, what=f"{count} overlay(s) shown")

    def wait_no_overlay(self, timeout=20):
        wait_for(lambda: not visible_windows(OVERLAY_TITLE), timeout, what="overlays hidden")

    def end_cycle_with(self, *keys):
        """Presses the keys that end the capture cycle, once, and waits for the
        overlays to go."""
        key(*keys)
        self.wait_no_overlay(timeout=5)

    def copy_with(self, *keys):
        """Copies the selection with the keys; returns the image on the clipboard."""
        clear_clipboard()
        self.end_cycle_with(*keys)
        return wait_for(clipboard_png, what="a PNG on the clipboard")

    def wait_ready(self, timeout=30):
        """The program is up when its main window shows its page (the capture
        button's dark ink); the overlay pages load alongside."""
        window = self.wait_main_window(timeout)
        left, top, width, _ = window_geometry(window)
        scale = width // 420  # the desktop's scale factor
        wait_for(lambda: screen_pixels(left + 210 * scale, top + 235 * scale, 1, 1)[0][0] == INK,
                 timeout, what="the main window's page")
        time.sleep(0.5)
        return window

    def output(self):
        with open(self.log_path, "rb") as log:
            return log.read().decode("utf-8", "replace")

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def cleanup(self):
        self.stop()
        shutil.rmtree(self.home, ignore_errors=True)


def close_window(window):
    """Asks the window manager to close a window, as Alt+F4 or a close button would."""
    d = xdisplay.Display()
    from Xlib.protocol import event as xevent
    root = d.screen().root
    message = xevent.ClientMessage(window=d.create_resource_object("window", int(window)),
                                   client_type=d.intern_atom("_NET_CLOSE_WINDOW"),
                                   data=(32, [X.CurrentTime, 2, 0, 0, 0]))
    root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    d.sync()
    d.close()


class TrayWatcher:
    """The test's StatusNotifierWatcher, acting as the desktop's panel."""

    SCRIPT = os.path.join(ROOT, "tests", "support", "sni_watcher.py")

    def __init__(self):
        ready = tempfile.mktemp(prefix="watcher-ready-")
        self._proc = subprocess.Popen(["/usr/bin/python3", self.SCRIPT, "serve", "--ready-file", ready],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: os.path.exists(ready), what="the tray watcher")
        os.unlink(ready)

    def ask(self, *args, timeout=30):
        import json
        out = run("/usr/bin/python3", self.SCRIPT, "--timeout", str(timeout), *args, timeout=timeout + 10)
        text = out.stdout.decode().strip()
        return json.loads(text) if text else None

    def close(self):
        self._proc.terminate()
        self._proc.wait()


class AppTestCase(unittest.TestCase):
    """One run of the program for a whole test class, on a desktop showing the
    test pattern."""

    SCREEN = (1920, 1080)
    APP_ENV = None

    @classmethod
    def setUpClass(cls):
        paint_root_pattern(*cls.SCREEN)
        cls.app = App(env=cls.APP_ENV).start()
        cls.addClassCleanup(cls.app.cleanup)
        cls.app.wait_ready()
