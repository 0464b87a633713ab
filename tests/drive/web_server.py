# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The web build served as a portal serves it: the zip unpacked into a
folder, served on 127.0.0.1 from a thread, by a handler a test may swap
for one that serves as some other server does.

From the environment:
  DUNMARROW_WEB_ZIP   the built zip (build-web/dunmarrow-<version>-web.zip)
"""

import functools
import http.server
import os
import shutil
import sys
import tempfile
import threading
import zipfile

from . import engines

WEB_ZIP = os.environ.get("DUNMARROW_WEB_ZIP", "")


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves a folder's files as they are, without a line for each request."""

    def log_message(self, *args):
        pass


class AllowingModules(QuietHandler):
    """Serves as a server must for a frame sandboxed without
    allow-same-origin: the page's origin is opaque there, and its module
    scripts are fetched across origins."""

    def end_headers(self):
        self.send_header("Access-Control-Allow-Origin", "*")
        super().end_headers()


class GzipEncoded(QuietHandler):
    """Serves a .gz file as the file it holds, sent with Content-Encoding:
    gzip."""

    def guess_type(self, path):
        return super().guess_type(path[:-3] if path.endswith(".gz") else path)

    def end_headers(self):
        if self.path.split("?", 1)[0].endswith(".gz"):
            self.send_header("Content-Encoding", "gzip")
        super().end_headers()


def recording(requested):
    """A handler that serves as QuietHandler does and appends the path of
    every GET to the list requested, in the order they came."""
    class Recording(QuietHandler):
        def do_GET(self):
            requested.append(self.path)
            super().do_GET()
    return Recording


class _Httpd(http.server.ThreadingHTTPServer):
    allow_reuse_address = True  # a server started again on its port
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A browser drops connections it no longer needs (a preload it has
        # from its cache, a page it left): not worth a traceback in the log.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


class Server:
    """Serves a folder on 127.0.0.1 at a free port (or the port given), from
    a thread, with QuietHandler or another handler of that kind."""

    def __init__(self, folder, port=0, handler=QuietHandler):
        handler = functools.partial(handler, directory=folder)
        self.httpd = _Httpd(("127.0.0.1", port), handler)
        self.port = self.httpd.server_address[1]
        self.url = f"http://127.0.0.1:{self.port}/"
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        """Stops serving; once is enough."""
        if self.httpd is not None:
            self.httpd.shutdown()
            self.httpd.server_close()
            self.httpd = None


def unpack(zip_path, folder):
    """Unpacks the zip into folder as a portal does: what is at its root is
    what the folder serves."""
    with zipfile.ZipFile(zip_path) as archive:
        archive.extractall(folder)


def serve_the_zip(test):
    """Unpacks the zip into a folder of the test's own (test.folder), as a
    portal does, and serves it (test.server); both go when the test ends.
    Fails the test where the zip or the engine's browser is missing."""
    if not WEB_ZIP or not os.path.exists(WEB_ZIP):
        test.fail(f"DUNMARROW_WEB_ZIP not found: {WEB_ZIP!r}")
    missing = engines.missing()
    if missing:
        test.fail(missing)
    test.folder = os.path.join(tempfile.mkdtemp(prefix="dunmarrow-web-"), "site")
    test.addCleanup(shutil.rmtree, os.path.dirname(test.folder), True)
    unpack(WEB_ZIP, test.folder)
    test.server = Server(test.folder)
    test.addCleanup(lambda: test.server.close())
