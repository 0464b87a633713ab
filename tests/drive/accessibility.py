# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""An accessibility audit of the page as it stands, with axe-core (from
npm, pinned by tests/support/axe) run inside the page by the engine's own
driver, as a browser extension of that kind runs it."""

import functools
import os
import subprocess

SUPPORT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support")
# The success criteria of WCAG 2.2 at levels A and AA, as axe-core tags
# its rules for them.
WCAG_22_AA = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa"]

RUN = """
    return axe.run(document, {runOnly: {type: 'tag', values: arguments[0]},
                              resultTypes: ['violations']}).then(results =>
        results.violations.map(rule =>
            `${rule.id} (${rule.impact}): ${rule.help}, at ` +
            rule.nodes.map(node => node.target.join(' ')).join(', ')));"""


@functools.cache
def axe_source():
    modules = subprocess.run([os.path.join(SUPPORT, "npm-packages"), os.path.join(SUPPORT, "axe")],
                             check=True, capture_output=True, text=True).stdout.strip()
    with open(os.path.join(modules, "axe-core", "axe.min.js")) as f:
        return f.read()


def violations(page):
    """What axe-core finds against WCAG 2.2 A and AA in the page's current
    document, one line a rule broken, with where."""
    if not page.js("return typeof axe !== 'undefined';"):
        page.js(axe_source() + "\nreturn true;")
    return page.js(RUN, WCAG_22_AA)
