# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""What the benchmarks read of /proc: the CPU seconds processes have used,
and the processes below one."""

import os

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pids):
    """utime + stime of the processes, in seconds; one that ended counts 0."""
    total = 0.0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
        except OSError:
            pass  # a process that ended meanwhile
    return total


def children():
    """Every process's children, by its pid."""
    found = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
            found.setdefault(parent, []).append(int(entry))
    return found


def process_tree(root):
    """root and every process below it."""
    below = children()
    found, todo = [root], list(below.get(root, []))
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo += below.get(pid, [])
    return found
