# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The game's facts from the rules library itself, through the build's
print_timeline (DUNMARROW_TIMELINE): the drops' first layout, the box's
step, and the drops' heights on each tick, which are a pure function of
the tick. Each is read once a process."""

import functools
import os
import subprocess

TIMELINE_BIN = os.environ.get("DUNMARROW_TIMELINE", "")


def timeline_bin():
    if not TIMELINE_BIN:
        raise AssertionError("DUNMARROW_TIMELINE is not set: the drops' layout and timeline "
                             "come from the build's print_timeline")
    return TIMELINE_BIN


@functools.cache
def drop_layout():
    """Each drop as the game starts, (column, height, fall per tick at
    level 1, drifts right on landing), from print_timeline --layout: the
    rules' own, not a copy."""
    out = subprocess.run([timeline_bin(), "--layout"], capture_output=True, check=True).stdout
    return tuple((x, y, step, drifts == 1)
                 for x, y, step, drifts in (map(int, line.split())
                                            for line in out.decode().splitlines()))


@functools.cache
def box_step():
    """How far a held arrow moves the box a tick at level 1, from
    print_timeline --box."""
    return int(subprocess.run([timeline_bin(), "--box"], capture_output=True,
                              check=True).stdout)


def slot_start():
    """Where each slot starts and how far it falls per tick at level 1."""
    return [(x, y0, step) for x, y0, step, _ in drop_layout()]


@functools.cache
def heights_by_tick(ticks):
    """(tick, the ten drops' heights) for ticks 1 to ticks, from
    print_timeline (DUNMARROW_TIMELINE), built from the real rules: the
    drops' heights are a pure function of the tick count. Read once per
    process for each length."""
    out = subprocess.run([timeline_bin(), str(ticks)], capture_output=True, check=True).stdout
    return tuple((tick, tuple(heights)) for tick, *heights in
                 (map(int, line.split()) for line in out.decode().splitlines()))


@functools.cache
def load_timeline(ticks):
    """Heights of the ten drops -> the first tick that shows them; the table
    is not to be changed."""
    table = {}
    for tick, heights in heights_by_tick(ticks):
        table.setdefault(heights, tick)
    return table


@functools.cache
def columns_through(ticks):
    """Every column a drop stands in from the start to tick ticks: a drop
    hits the box only in its own column (below the box's top), and one that
    drifts moves a column right each time it lands, which the timeline shows
    as its height starting again from the top."""
    layout = drop_layout()
    columns = [x for x, *_ in layout]
    heights = [y for _, y, *_ in layout]
    seen = set(columns)
    for _, now in heights_by_tick(ticks):
        for i, (before, after) in enumerate(zip(heights, now)):
            if after < before and layout[i][3]:
                columns[i] += 1
                seen.add(columns[i])
        heights = now
    return frozenset(seen)


def play_timeline():
    """The first minute's drop heights -> tick."""
    return load_timeline(3600)
