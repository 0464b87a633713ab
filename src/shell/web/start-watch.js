// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// Watches the page's start for what would leave it on "Loading" for good:
// its stylesheet or its module scripts refused or missing. A classic
// script, run before the modules: a portal's frame sandboxed without
// allow-same-origin refuses module scripts (they are fetched with CORS)
// but runs this one. The page then tells the player why. Where even this
// cannot run, the page's HTML and CSS still say something (#stalled).
"use strict";

(function () {
  const body = document.body;
  let refused = null;

  function fail(text) {
    if (body.dataset.state === "loading") {
      body.dataset.state = "failed";
      document.getElementById("state").textContent = text;
    }
  }

  // What the page's own policy refused names the file; the page's own files
  // are refused where its origin is not its server's (a sandboxed frame).
  document.addEventListener("securitypolicyviolation", function (event) {
    refused = refused || event.blockedURI;
  });
  // Known once the page has loaded: WebKit may run this before the
  // stylesheet is in.
  const styles = document.querySelector('link[rel="stylesheet"]');
  window.addEventListener("load", function () {
    if (styles && !styles.sheet) {
      fail("The game cannot start here: its stylesheet was refused or is missing.");
    }
  });
  document.querySelector('script[type="module"]').addEventListener("error", function () {
    fail("The game cannot start here: its scripts were " +
         (refused ? "refused by the page's security policy (" + refused + ")."
                  : "refused or are missing. A frame that sandboxes the page needs " +
                    "its server to allow them (CORS)."));
  });
})();
