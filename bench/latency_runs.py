# SPDX-FileCopyrightText: 2027 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""What the two key-to-screen benchmarks share: two cores to run on, quiet
or beside `stress-ng --cpu 2` on the same two, and the figures of a run of
presses."""

import contextlib
import os
import statistics
import subprocess


@contextlib.contextmanager
def on_two_cores(cores, busy):
    """Runs this process, and what it starts, on two cores: cores ("A,B") or
    the machine's last two. With busy, stress-ng keeps both busy meanwhile.
    Gives the cores."""
    chosen = ([int(c) for c in cores.split(",")] if cores
              else sorted(os.sched_getaffinity(0))[-2:])
    os.sched_setaffinity(0, chosen)  # what is started from here inherits it
    stress = None
    if busy:
        stress = subprocess.Popen(["stress-ng", "--cpu", "2", "--taskset",
                                   ",".join(map(str, chosen)), "--timeout", "3600"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        yield chosen
    finally:
        if stress is not None:
            stress.terminate()
            stress.wait()


def summary(latencies):
    """Mean, median, 99th percentile and worst of the presses seen (in the
    latencies' unit), and how many of all were never seen (None)."""
    seen = sorted(t for t in latencies if t is not None)
    return {"mean": statistics.mean(seen), "median": statistics.median(seen),
            "p99": seen[min(len(seen) - 1, int(0.99 * len(seen)))], "worst": seen[-1],
            "lost": len(latencies) - len(seen), "count": len(latencies)}
