// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// The runtime's two big files and the font come gzipped (dunmarrow.js.gz,
// dunmarrow.wasm.gz and Advert-Regular.ttf.gz), so that a server that
// compresses nothing still sends a third to a half of their bytes; the
// browser's own DecompressionStream inflates them as they arrive. A server
// that sends them with Content-Encoding: gzip has had the browser inflate
// them already: their first two bytes tell which.
"use strict";

// The body of RESPONSE, inflated where it is gzip; ARRIVED is called for
// every piece of it that comes in, and with true once it is all in.
export async function unpacked(response, arrived) {
  const reader = response.body.getReader();
  const head = [];
  let seen = 0;
  let done = false;
  while (seen < 2 && !done) {
    const next = await reader.read();
    done = next.done;
    if (!done) {
      arrived();
      head.push(next.value);
      seen += next.value.length;
    }
  }
  const body = new ReadableStream({
    start(controller) {
      head.forEach(function (chunk) { controller.enqueue(chunk); });
      if (done) {
        arrived(true);
        controller.close();
      }
    },
    async pull(controller) {
      const next = await reader.read();
      if (next.done) {
        arrived(true);
        controller.close();
      } else {
        arrived();
        controller.enqueue(next.value);
      }
    },
    cancel(reason) {
      return reader.cancel(reason);
    },
  });
  const first = head.flatMap(function (chunk) { return Array.from(chunk.subarray(0, 2)); });
  const gzipped = first[0] === 0x1f && first[1] === 0x8b;
  return gzipped ? body.pipeThrough(new DecompressionStream("gzip")) : body;
}
