#!/usr/bin/python3
"""Soak: many copy cycles on the real binary under X, watching for growth.

Every REPORT_EVERY cycles prints RSS and PSS summed over all the program's
processes (the program and its WebKit processes) and their open descriptors.
Growth is measured from the first report, after the warm-up cycles.

Run through bench/soak, which starts the private X session."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import latency  # noqa: E402
from latency import d  # noqa: E402

CYCLES = int(os.environ.get("SOAK_CYCLES", "200"))
REPORT_EVERY = int(os.environ.get("SOAK_REPORT_EVERY", "20"))
MEMORY_GOAL = 0.05  # at most 5 % growth after warm-up


def open_descriptors(pid):
    count = 0
    for p in latency.process_tree(pid):
        try:
            count += len(os.listdir(f"/proc/{p}/fd"))
        except OSError:
            pass
    return count


def main():
    d.paint_root_pattern(latency.W, latency.H)
    tool = latency.Quorvelle()
    pid = tool.start()
    clock = latency.Clock()
    print(f"{'cycles':>6} {'processes':>9} {'RSS MiB':>9} {'PSS MiB':>9} {'fds':>5}", flush=True)
    reports = []
    try:
        for cycle in range(1, CYCLES + 1):
            try:
                latency.capture_cycle(tool, clock, latency.REGION)
            except AssertionError as error:
                raise AssertionError(f"cycle {cycle}: {error}") from error
            if cycle % REPORT_EVERY == 0:
                rss, pss = latency.memory_mib(pid)
                fds = open_descriptors(pid)
                reports.append((rss, pss, fds))
                processes = len(latency.process_tree(pid))
                print(f"{cycle:6} {processes:9} {rss:9.1f} {pss:9.1f} {fds:5}", flush=True)
    finally:
        tool.stop()
    (rss0, pss0, fds0), (rss1, pss1, fds1) = reports[0], reports[-1]
    per_cycle = (pss1 - pss0) * 1024 / max(1, CYCLES - REPORT_EVERY)
    print(f"\nafter warm-up ({REPORT_EVERY} cycles) to cycle {CYCLES}: "
          f"RSS {100 * (rss1 / rss0 - 1):+.1f} %, PSS {100 * (pss1 / pss0 - 1):+.1f} % "
          f"({per_cycle:+.0f} KiB a cycle), descriptors {fds1 - fds0:+d}")
    within = pss1 <= pss0 * (1 + MEMORY_GOAL) and rss1 <= rss0 * (1 + MEMORY_GOAL) and fds1 <= fds0
    missed = latency.MISSED_COPY_KEYS.get(tool.name, 0)
    print(f"copy keys that put nothing on the clipboard (pressed again): {missed}")
    print("within the goal (growth <= 5 %, no descriptor growth)" if within else "OUTSIDE the goal")
    return 0 if within else 1


if __name__ == "__main__":
    sys.exit(main())
