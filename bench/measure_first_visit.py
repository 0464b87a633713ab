# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""A player's first visit over a slow mobile link, in each engine: the time
from the navigation to the title card, and the bytes that came over the
link by then, from a plain server that compresses nothing and from one
that gzips what compresses, as many static hosts do.

The link is the server's own: every response waits out the latency before
its first byte, and all of them share one rate, so the figure is the same
in every engine (none but Chromium can be told to throttle). The browser's
cache is empty (a new browser each run); the start gate is passed the
moment it shows, by a key event from a small script the server adds to the
page, so neither a player's delay nor the driver's is in the figure.

Run with Debian's python3 (selenium).

usage: measure_first_visit.py WEB_DIR [--runs N] [--engines E,...]
"""

import argparse
import gzip
import os
import statistics
import threading
import time

arguments = argparse.ArgumentParser()
arguments.add_argument("web_dir")
arguments.add_argument("--runs", type=int, default=3)
arguments.add_argument("--engines", default="chromium,webkit,firefox")
ARGS = arguments.parse_args()
if ARGS.runs < 1:
    arguments.error("--runs must be at least 1")

from drive import engines, web_server  # noqa: E402
from drive.waits import wait_until  # noqa: E402
from title_card import TITLE_INK  # noqa: E402

RATE = 200_000  # bytes a second down: 1.6 Mbit/s
LATENCY = 0.150  # seconds before a response's first byte
CHUNK = 4096
TYPES = {".html": "text/html; charset=utf-8", ".css": "text/css", ".js": "text/javascript",
         ".wasm": "application/wasm", ".ttf": "font/ttf", ".txt": "text/plain; charset=utf-8",
         ".webmanifest": "application/manifest+json", ".png": "image/png",
         ".ico": "image/vnd.microsoft.icon", ".gz": "application/gzip"}
# What a compressing host gzips; what is already compressed it sends as it is.
COMPRESSED_BY_HOSTS = (".html", ".css", ".js", ".wasm", ".ttf", ".txt", ".webmanifest", ".ico")

# Passes the start gate the moment it opens.
PASS_THE_GATE_NAME = "bench-pass-the-gate.js"
PASS_THE_GATE = b"""
new MutationObserver(function (changes, observer) {
  if (document.body.dataset.state === "waiting") {
    observer.disconnect();
    window.dispatchEvent(new KeyboardEvent("keydown", {key: "Enter", code: "Enter"}));
  }
}).observe(document.body, {attributes: true, attributeFilter: ["data-state"]});
"""

class Link:
    """One slow link, shared by every response of one visit."""

    def __init__(self):
        self.lock = threading.Lock()
        self.free_at = 0.0  # when the link has sent all it was given
        self.sent = 0

    def send(self, out, body):
        time.sleep(LATENCY)
        for start in range(0, len(body), CHUNK):
            piece = body[start:start + CHUNK]
            with self.lock:
                now = time.monotonic()
                self.free_at = max(self.free_at, now) + len(piece) / RATE
                due = self.free_at
                self.sent += len(piece)
            time.sleep(max(0.0, due - time.monotonic()))
            out.write(piece)


def handler_for(link, compressing):
    class SlowLink(web_server.QuietHandler):
        protocol_version = "HTTP/1.1"  # kept-alive connections, as hosts serve

        def do_GET(self):
            name = self.path.split("?", 1)[0].lstrip("/") or "index.html"
            path = os.path.join(self.directory, name)
            if name == PASS_THE_GATE_NAME:
                body = PASS_THE_GATE
            elif "/" in name or not os.path.isfile(path):
                self.send_error(404)
                return
            else:
                with open(path, "rb") as f:
                    body = f.read()
            if name == "index.html":
                body = body.replace(b"</head>",
                                    f'<script src="{PASS_THE_GATE_NAME}" defer></script>\n'
                                    "</head>".encode())
            extension = os.path.splitext(name)[1]
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(extension, "application/octet-stream"))
            if compressing and extension in COMPRESSED_BY_HOSTS:
                body = gzip.compress(body, 6)
                self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            link.send(self.wfile, body)
    return SlowLink


def one_visit(engine, compressing):
    """(seconds from the navigation to the title card, bytes sent by then)."""
    link = Link()
    server = web_server.Server(ARGS.web_dir, handler=handler_for(link, compressing))
    browser = engines.launch(engine)
    try:
        browser.go(server.url + "index.html")
        seen = wait_until("the title card", lambda: browser.js(TITLE_INK), 60, 0.02)
        return seen / 1000.0, link.sent
    finally:
        browser.quit()
        server.close()


def main():
    for engine in ARGS.engines.split(","):
        missing = engines.missing(engine)
        if missing:
            print(f"{engine}: left out ({missing})")
            continue
        for compressing in (False, True):
            visits = [one_visit(engine, compressing) for _ in range(ARGS.runs)]
            times = [seconds for seconds, _ in visits]
            server = "a compressing server" if compressing else "a plain server"
            print(f"{engine}, {server}: title card at median {statistics.median(times):.2f} s ("
                  + ", ".join(f"{t:.2f}" for t in times) + "), "
                  f"{statistics.median(sent for _, sent in visits) / 1000:.0f} kB sent by then")


if __name__ == "__main__":
    main()
