# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""Waiting on what the game or the page shows, and running the tools that
look: every wait is on a condition with a deadline, and a timeout says
what was seen last.

Every deadline is written for a machine of this project's kind, at
scripts/test's slots a core; DUNMARROW_DEADLINE_SCALE (a number, 1 unless
set) stretches them all at once for a slower one, without a test's own
waits changing what they check."""

import os
import subprocess
import time

DEADLINE_SCALE = float(os.environ.get("DUNMARROW_DEADLINE_SCALE", "1"))


def deadline(seconds):
    """A deadline of seconds on this machine, as DUNMARROW_DEADLINE_SCALE sets it."""
    return seconds * DEADLINE_SCALE


class Timeout(AssertionError):
    pass


def wait_until(what, condition, timeout, interval=0.02, seen=None):
    """Polls condition() until it returns something truthy, and returns that.
    On a timeout the error says what it waited for and, where seen() is
    given, what seen() says was there instead."""
    timeout = deadline(timeout)
    ends = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > ends:
            message = f"timed out after {timeout:.1f} s waiting for {what}"
            if seen is not None:
                try:
                    message += f"; it saw {seen()}"
                except Exception as error:  # a window or page gone meanwhile
                    message += f"; it could not look again ({error})"
            raise Timeout(message)
        time.sleep(interval)


def sh(*args, timeout=600, **kwargs):
    """Runs a command to its end and returns its output; one that fails
    raises, with what it said."""
    result = subprocess.run(args, capture_output=True, text=True, timeout=deadline(timeout),
                            **kwargs)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(args)} failed ({result.returncode}):\n"
                             f"{result.stdout}{result.stderr}")
    return result.stdout


def run(args, env, check=True, input_bytes=None):
    result = subprocess.run(args, env=env, capture_output=True, input=input_bytes,
                            timeout=deadline(30))
    if check and result.returncode != 0:
        said = (result.stdout + result.stderr)[-2000:].decode(errors="replace")
        raise AssertionError(f"{args[0]} failed ({result.returncode}): {said}")
    return result
