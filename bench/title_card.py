# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The page's time of the first look that finds text ink in the title
card's top line (y 200 to 260), or None: a strip, cheaper for the page than
the whole canvas, for the benchmarks that time the title card."""

TITLE_INK = """
    const canvas = document.getElementById('canvas');
    if (!canvas) return null;
    const probe = window.dunmarrowStrip || (window.dunmarrowStrip =
        document.createElement('canvas').getContext('2d', {willReadFrequently: true}));
    probe.canvas.width = 800; probe.canvas.height = 60;
    probe.drawImage(canvas, 0, 200, 800, 60, 0, 0, 800, 60);
    const data = probe.getImageData(0, 0, 800, 60).data;
    for (let i = 0; i < data.length; i += 4) {
        if (data[i] > 0) return performance.now();
    }
    return null;"""
