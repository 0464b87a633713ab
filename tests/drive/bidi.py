# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""A small WebDriver BiDi client: the protocol Firefox serves itself with
--remote-debugging-port (Debian has no geckodriver). Commands are sent over
one WebSocket (Debian's python3-websockets) and answered in order of their
ids; events go to whoever subscribed to them. The socket is served by an
asyncio loop in a thread of its own, so callers use it synchronously.
"""

import asyncio
import json
import threading

import websockets


class BiDiError(AssertionError):
    pass


class Connection:
    def __init__(self, url, timeout=30):
        self.timeout = timeout
        self.loop = asyncio.new_event_loop()
        self.thread = threading.Thread(target=self.loop.run_forever, daemon=True)
        self.thread.start()
        self.next_id = 0
        self.pending = {}
        self.listeners = {}
        # Screenshots and pictures of the canvas are larger than the default
        # limit of a message.
        self.socket = self._wait(self._connect(url))
        self.reader = asyncio.run_coroutine_threadsafe(self._read(), self.loop)

    async def _connect(self, url):
        return await websockets.connect(url, max_size=None, ping_interval=None)

    def _wait(self, coroutine, timeout=None):
        return asyncio.run_coroutine_threadsafe(coroutine, self.loop).result(
            timeout or self.timeout)

    async def _read(self):
        try:
            async for text in self.socket:
                message = json.loads(text)
                if "id" in message and message["id"] in self.pending:
                    self.pending.pop(message["id"]).set_result(message)
                elif message.get("type") == "event":
                    for listener in self.listeners.get(message["method"], []):
                        listener(message["params"])
        except websockets.ConnectionClosed:
            pass
        for future in self.pending.values():
            future.set_exception(BiDiError("the browser closed its connection"))
        self.pending.clear()

    async def _send(self, method, params):
        self.next_id += 1
        future = self.loop.create_future()
        self.pending[self.next_id] = future
        await self.socket.send(json.dumps({"id": self.next_id, "method": method,
                                           "params": params}))
        return await future

    def command(self, method, params=None, timeout=None):
        """Sends one command and returns its result; an error answer raises
        BiDiError naming the command."""
        message = self._wait(self._send(method, params or {}), timeout)
        if message.get("type") == "error":
            raise BiDiError(f"{method}: {message.get('error')}: {message.get('message')}")
        return message["result"]

    def on(self, method, listener):
        """Calls listener(params) for each event of that method (on the
        client's thread: it must be quick)."""
        self.listeners.setdefault(method, []).append(listener)

    def close(self):
        try:
            self._wait(self.socket.close(), 5)
        except Exception:
            pass
        self.loop.call_soon_threadsafe(self.loop.stop)
        self.thread.join(5)
        if not self.thread.is_alive():
            self.loop.close()


def serialise(value):
    """A Python value as a BiDi local value, for a script's arguments."""
    if value is None:
        return {"type": "null"}
    if isinstance(value, bool):
        return {"type": "boolean", "value": value}
    if isinstance(value, (int, float)):
        return {"type": "number", "value": value}
    if isinstance(value, str):
        return {"type": "string", "value": value}
    if isinstance(value, (list, tuple)):
        return {"type": "array", "value": [serialise(item) for item in value]}
    if isinstance(value, dict):
        return {"type": "object", "value": [[key, serialise(item)] for key, item in value.items()]}
    raise TypeError(f"cannot pass {value!r} to a script")


def deserialise(remote):
    """A BiDi remote value as a Python value, as Selenium returns a script's
    result: undefined and null are None, nodes and the like a dict."""
    kind, value = remote["type"], remote.get("value")
    if kind in ("undefined", "null"):
        return None
    if kind == "number":
        if value in ("NaN", "-0", "Infinity", "-Infinity"):
            return float(value.replace("Infinity", "inf"))
        return value
    if kind in ("string", "boolean"):
        return value
    if kind in ("array", "set"):
        return [deserialise(item) for item in value]
    if kind in ("object", "map"):
        return {key if isinstance(key, str) else deserialise(key): deserialise(item)
                for key, item in value}
    return remote
