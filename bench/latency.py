#!/usr/bin/python3
"""What the user feels, on the real binary under X, side by side with Flameshot:
request -> overlay on screen, -> overlay painted (warm, and the first capture after
start), Enter -> PNG on the clipboard (a 400x300 region and the whole screen), and
memory (RSS and PSS over every process of the app) idle, with an overlay shown, and
idle again once the cycles are over.

Run through bench/run, which starts the private X session (of any screen size).
Prints one table. BENCH_RUNS sets the warm cycles per copy size, BENCH_COLD_STARTS
the starts whose first capture is timed. QUORVELLE_BASELINE_BINARY adds a column
for a second build of the program, measured in the same run (before/after)."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK, display as xdisplay
from Xlib.ext import xtest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from support import desktop as d  # noqa: E402

RUNS = int(os.environ.get("BENCH_RUNS", "10"))
COLD_STARTS = int(os.environ.get("BENCH_COLD_STARTS", "3"))
_screen = xdisplay.Display().screen()
W, H = _screen.width_in_pixels, _screen.height_in_pixels
PROBE = (W // 2, H * 700 // 1080)  # a desktop pixel the overlays change (dim mask)
MISSED_COPY_KEYS = {}  # tool name -> copy key presses that put nothing on the clipboard
REGION = (400, 300, 800, 600)  # a 400 x 300 selection
WHOLE = (0, 0, W - 1, H - 1)  # the whole screen: from corner to corner


class Clock:
    """Watches the X server for the first full-screen window put on the screen."""

    def __init__(self):
        self.x = xdisplay.Display()
        self.root = self.x.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.x.sync()
        self.drain()

    def drain(self):
        while self.x.pending_events():
            self.x.next_event()
        self.mapped, self.placed = set(), []

    def press(self, keysym_name, modifiers=()):
        codes = [self.x.keysym_to_keycode(XK.string_to_keysym(m))
                 for m in (*modifiers, keysym_name)]
        for code in codes:
            xtest.fake_input(self.x, X.KeyPress, code)
        for code in reversed(codes):
            xtest.fake_input(self.x, X.KeyRelease, code)
        self.x.sync()

    def wait_fullscreen_on_screen(self, timeout=10.0, title=None):
        """When a full-screen window (with that title, if one is given) lies over
        the screen: mapped in place, or mapped elsewhere and then moved into place.
        Windows placed since the last drain count too."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for placed_at, window in self.placed:
                if title is None or self.title(window) == title:
                    return placed_at
            if not self.x.pending_events():
                time.sleep(0.0005)
                continue
            event = self.x.next_event()
            if event.type == X.MapNotify:
                try:
                    geometry = event.window.get_geometry()
                except Exception:
                    continue
                if geometry.width >= W and geometry.height >= H:
                    if (geometry.x, geometry.y) == (0, 0):
                        self.placed.append((time.monotonic(), event.window))
                    else:
                        self.mapped.add(event.window.id)
            elif event.type == X.ConfigureNotify and event.window.id in self.mapped:
                if (event.x, event.y) == (0, 0):
                    self.placed.append((time.monotonic(), event.window))
        raise AssertionError("no full-screen window came on the screen")

    def title(self, window):
        try:
            name = window.get_full_property(self.x.intern_atom("_NET_WM_NAME"), X.AnyPropertyType)
            return name.value.decode() if name else None
        except Exception:
            return None


def probe_pixel():
    return d.screen_pixels(PROBE[0], PROBE[1], 1, 1)[0][0]


def wait_painted(before, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if probe_pixel() != before:
            return time.monotonic()
        time.sleep(0.001)
    raise AssertionError("the overlay never changed the screen")


def wait_clipboard_png(timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        out = subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-o"],
                             capture_output=True)
        if out.returncode == 0 and out.stdout.startswith(b"\x89PNG"):
            return time.monotonic()
        time.sleep(0.002)
    raise AssertionError("no PNG reached the clipboard")


def process_tree(*roots):
    """The processes started from the given ones, themselves included, each once."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(parent, []).append(int(entry))
            except OSError:
                pass
    tree, todo = set(), list(roots)
    while todo:
        p = todo.pop()
        if p not in tree:
            tree.add(p)
            todo.extend(children.get(p, []))
    return tree


def memory_mib(*roots):
    """RSS and PSS of the processes started from the given ones, summed."""
    rss = pss = 0
    for p in process_tree(*roots):
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Rss:"):
                        rss += int(line.split()[1])
                    elif line.startswith("Pss:"):
                        pss += int(line.split()[1])
        except OSError:
            pass
    return rss / 1024, pss / 1024


class Quorvelle:
    measures_cold = True

    def __init__(self, binary=d.BINARY, name="Quorvelle Print"):
        self.binary, self.name = binary, name

    def start(self):
        d.BINARY = self.binary
        self.app = d.App(args=["--autostart"]).start()  # startHidden: no main window
        time.sleep(4.0)
        return self.app.proc.pid

    def processes(self):
        return [self.app.proc.pid]

    def request(self, clock):
        clock.press("Print")

    def wait_interactive(self, clock):
        # The frozen picture may come first; the page takes the pointer once its
        # overlay window lies on the screen.
        return clock.wait_fullscreen_on_screen(title=d.OVERLAY_TITLE)

    def select_and_copy(self, clock, area):
        d.drag(*area, steps=4)
        time.sleep(0.2)  # as for Flameshot: the copy key comes after the drag has settled
        self.copy_key(clock)

    def copy_key(self, clock):
        clock.press("Return")

    def wait_closed(self):
        self.app.wait_no_overlay()
        time.sleep(1.0)  # the overlay page gets ready for the next cycle

    def close(self, clock):
        # The first cycle after start at times misses its first key: press again.
        for _ in range(5):
            clock.press("Escape")
            try:
                return self.wait_closed_within(2.0)
            except AssertionError:
                pass
        self.wait_closed()

    def wait_closed_within(self, timeout):
        self.app.wait_no_overlay(timeout=timeout)
        time.sleep(1.0)

    def stop(self):
        self.app.cleanup()


class Flameshot:
    name = "Flameshot"
    # Its cold start is not a row (the program's is held against its warm
    # capture), and its daemon, stopped with the editor open, may keep the next
    # start from taking requests for a while.
    measures_cold = False

    def start(self):
        self.home = tempfile.mkdtemp(prefix="flameshot-home-")
        os.makedirs(os.path.join(self.home, ".config", "flameshot"))
        with open(os.path.join(self.home, ".config", "flameshot", "flameshot.ini"), "w") as f:
            f.write("[General]\nshowStartupLaunchMessage=false\nshowHelp=false\nshowDesktopNotification=false\n"
                    "disabledTrayIcon=true\ncopyAndCloseAfterUpload=false\nshowSidePanelButton=false\n")
        self.env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"))
        self.proc = subprocess.Popen(["flameshot"], env=self.env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        time.sleep(4.0)
        self.desktop_windows = set(fullscreen_windows())  # the session's own, not Flameshot's
        self.gui = None
        return self.proc.pid

    def processes(self):
        # While its capture is open, the "flameshot gui" that asked for it is
        # part of what Flameshot holds (it waits for the capture's result).
        running_gui = [self.gui.pid] if self.gui and self.gui.poll() is None else []
        return [self.proc.pid, *running_gui]

    def request(self, clock):
        # Flameshot has no global shortcut of its own on X11: the desktop's
        # shortcut runs "flameshot gui", which hands the request to the daemon.
        if self.gui:
            self.gui.poll()  # reaps the previous request's process
        self.gui = subprocess.Popen(["flameshot", "gui"], env=self.env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)

    def wait_interactive(self, clock):
        return time.monotonic()  # its window takes input once painted

    def select_and_copy(self, clock, area):
        d.drag(*area, steps=4)
        time.sleep(0.2)
        self.copy_key(clock)

    def copy_key(self, clock):
        clock.press("c", modifiers=("Control_L",))

    def close(self, clock):
        self.wait_closed()

    def wait_closed(self):
        # Flameshot's copy keeps its editor open: close it as its user would.
        def editor_open():
            return set(fullscreen_windows()) - self.desktop_windows
        if editor_open():
            d.key("Escape")
        d.wait_for(lambda: not editor_open(), timeout=10, what="flameshot closed")
        time.sleep(1.0)

    def stop(self):
        self.proc.terminate()
        self.proc.wait()
        shutil.rmtree(self.home, ignore_errors=True)


def fullscreen_windows():
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""], capture_output=True)
    found = []
    for w in out.stdout.decode().split():
        try:
            if d.window_geometry(w)[2:] == (W, H):
                found.append(w)
        except Exception:
            pass
    return found


def capture_cycle(tool, clock, area, while_shown=lambda: None):
    """One cycle from the request to the closed overlay: the times (ms) from the
    request to the overlay on screen, painted and taking input, and from the copy
    key to the PNG on the clipboard. while_shown runs once the overlay has settled.
    Without an area the cycle ends once the overlay takes input, left shown."""
    d.xdotool("mousemove", 50, 50)
    before = probe_pixel()
    clock.drain()
    t0 = time.monotonic()
    tool.request(clock)
    t_shown = clock.wait_fullscreen_on_screen()
    t_paint = wait_painted(before)
    t_input = tool.wait_interactive(clock)
    if area is None:
        return [(t - t0) * 1000 for t in (t_shown, t_paint, t_input)]
    time.sleep(0.3)
    while_shown()
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=b"", check=True)
    tool.select_and_copy(clock, area)
    t_enter = time.monotonic()
    try:
        t_clip = wait_clipboard_png(timeout=3.0)
    except AssertionError:
        # Counted and reported, then timed from a second press of the copy key.
        MISSED_COPY_KEYS[tool.name] = MISSED_COPY_KEYS.get(tool.name, 0) + 1
        tool.copy_key(clock)
        t_enter = time.monotonic()
        t_clip = wait_clipboard_png()
    tool.wait_closed()
    return [(t - t0) * 1000 for t in (t_shown, t_paint, t_input)] + [(t_clip - t_enter) * 1000]


def measure_cold(tool):
    """The first capture after each of COLD_STARTS starts: request -> painted and
    -> taking input (ms), medians. The program is stopped with its overlay shown."""
    if not tool.measures_cold:
        return [float("nan")] * 2
    firsts = []
    for _ in range(COLD_STARTS):
        tool.start()
        firsts.append(capture_cycle(tool, Clock(), None)[1:3])
        tool.stop()
    return [statistics.median(times) for times in zip(*firsts)]


def measure(tool):
    cold = measure_cold(tool)
    tool.start()
    idle = memory_mib(*tool.processes())
    clock = Clock()
    on_screen, painted, interactive, copied, copied_whole, shown = [], [], [], [], [], []
    capture_cycle(tool, clock, None)  # warms up, not counted
    tool.close(clock)
    for run in range(1, 2 * RUNS + 1):
        whole = run % 2 == 0
        t_shown, t_paint, t_input, t_copy = capture_cycle(
            tool, clock, WHOLE if whole else REGION,
            while_shown=lambda: run == 1 and shown.append(memory_mib(*tool.processes())))
        on_screen.append(t_shown)
        painted.append(t_paint)
        interactive.append(t_input)
        (copied_whole if whole else copied).append(t_copy)
    time.sleep(3.0)  # what stays once the cycles are over, the last copy on the clipboard
    idle_after = memory_mib(*tool.processes())
    tool.stop()
    return {
        "request -> overlay on screen (ms)": statistics.median(on_screen),
        "request -> overlay painted (ms)": statistics.median(painted),
        "request -> page takes input (ms)": statistics.median(interactive),
        "first capture after start (ms)": cold[0],
        "first capture, page takes input (ms)": cold[1],
        "Enter -> PNG, 400x300 (ms)": statistics.median(copied),
        f"Enter -> PNG, whole {W}x{H} (ms)": statistics.median(copied_whole),
        "idle RSS (MiB)": idle[0], "idle PSS (MiB)": idle[1],
        "overlay shown RSS (MiB)": shown[0][0], "overlay shown PSS (MiB)": shown[0][1],
        "idle RSS after the cycles (MiB)": idle_after[0], "idle PSS after the cycles (MiB)": idle_after[1],
    }


def main():
    d.paint_root_pattern(W, H)
    tools = [Quorvelle()]
    baseline = os.environ.get("QUORVELLE_BASELINE_BINARY")
    if baseline:
        tools.append(Quorvelle(baseline, "baseline"))
    tools.append(Flameshot())
    results = [measure(tool) for tool in tools]
    ours, theirs = results[0], results[-1]
    print(f"\nmedian of {RUNS} runs, screen {W}x{H}")
    print(f"{'measure':38}" + "".join(f" {tool.name[:10]:>10}" for tool in tools) + f" {'ratio':>7}")
    for key in ours:
        # The cold start is held against Flameshot's warm capture.
        reference = theirs["request -> overlay painted (ms)"] if key.startswith("first capture after") else theirs[key]
        print(f"{key:38}" + "".join(f" {r[key]:10.1f}" for r in results) + f" {ours[key] / reference:7.2f}")
    print("(ratio: the program / Flameshot; the first capture after start against Flameshot's warm one)")
    for name, missed in MISSED_COPY_KEYS.items():
        print(f"{name}: {missed} copy key press(es) put nothing on the clipboard (timed from the second)")


if __name__ == "__main__":
    main()
