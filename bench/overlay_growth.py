#!/usr/bin/python3
"""Whether the overlay's web process grows from one capture cycle to the next:
runs capture cycles on the real binary (select a region, then Esc) and prints
the RSS and PSS of the program's web processes every few cycles, the growth per
cycle over the last half of the run (after warm-up), and the figures again
after the program has idled for a while.

Run through bench/run, or alone inside tests/support/desktop-session.
BENCH_CYCLES sets the number of cycles (default 40)."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from latency import memory_mib  # noqa: E402
from support import desktop as d  # noqa: E402

CYCLES = int(os.environ.get("BENCH_CYCLES", "40"))
IDLE_SECONDS = 20


def web_processes(pid):
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except (OSError, ValueError):
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        if name.startswith("WebKitWebProces") and int(stat.rsplit(")", 1)[1].split()[1]) == pid:
            found.append(int(entry))
    return found


def web_memory(pid):
    """RSS and PSS in MiB summed over the program's web processes."""
    rss = pss = 0.0
    for p in web_processes(pid):
        r, s = memory_mib(p)
        rss, pss = rss + r, pss + s
    return rss, pss


def one_cycle(app):
    d.key("Print")
    app.wait_overlays()
    d.drag(400, 300, 900, 700, steps=4)
    app.end_cycle_with("Escape")
    time.sleep(0.5)  # the page gets ready for the next cycle


def main():
    d.paint_root_pattern(1920, 1080)
    app = d.App(args=["--autostart"]).start()  # startHidden: no main window
    try:
        time.sleep(4.0)
        samples = [(0, *web_memory(app.proc.pid))]
        for cycle in range(1, CYCLES + 1):
            d.xdotool("mousemove", 50, 50)
            one_cycle(app)
            if cycle % 5 == 0 or cycle == CYCLES:
                samples.append((cycle, *web_memory(app.proc.pid)))
        time.sleep(IDLE_SECONDS)
        idle = web_memory(app.proc.pid)
    finally:
        app.cleanup()

    print(f"\nweb processes of the program over {CYCLES} capture cycles")
    print(f"{'cycle':>6} {'RSS (MiB)':>10} {'PSS (MiB)':>10}")
    for cycle, rss, pss in samples:
        print(f"{cycle:6} {rss:10.1f} {pss:10.1f}")
    print(f"{'idle':>6} {idle[0]:10.1f} {idle[1]:10.1f}   after {IDLE_SECONDS} s without a cycle")
    half = [s for s in samples if s[0] >= CYCLES // 2]
    (c0, r0, p0), (c1, r1, p1) = half[0], half[-1]
    print(f"growth per cycle over cycles {c0}-{c1}: RSS {(r1 - r0) * 1024 / (c1 - c0):.0f} KiB, "
          f"PSS {(p1 - p0) * 1024 / (c1 - c0):.0f} KiB")


if __name__ == "__main__":
    main()
