// The bridge script: window.quorvelle, commands over /ipc and events.
import { test, before, after, afterEach } from "node:test";
import assert from "node:assert/strict";
import { startFakeHost } from "./support/fake-host.mjs";
import { launchBrowser, openPage } from "./support/browser.mjs";

let host, browser, page;

before(async () => {
  host = await startFakeHost({
    get_settings: () => ({ hotkey: "PrintScreen", launchAtLogin: true, startHidden: false }),
    get_capture: ({ index }) => (index === 9 ? { error: "índice inválido" } : { bytes: new Uint8Array([1, 2, 3, 4, 5, 6, 7, 8]) }),
    copy_image: () => ({ error: "data URL inválida" }),
  });
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await host?.close();
});
afterEach(async () => {
  await page?.close();
  page = null;
});

async function openBlank({ webView2 = false } = {}) {
  host.clear();
  page = await openPage(browser.context, `${host.origin}/blank.html`);
  await page.evaluate(async (webView2) => {
    if (webView2) window.chrome = { ...window.chrome, webview: new EventTarget() };
    const { buildBridge } = await import("/shared/bridge.js");
    window.buildBridge = buildBridge;
    await buildBridge();
  }, webView2);
}

test("builds window.quorvelle once with its members in order", async () => {
  await openBlank();
  const members = await page.evaluate(() => Object.keys(window.quorvelle));
  assert.deepEqual(members, [
    "platform", "startCapture", "getHotkey", "minimizeWindow", "hideWindow", "getSettings", "setHotkey",
    "setLaunch", "pauseHotkey", "resumeHotkey", "overlayReady", "overlayPainted", "onOverlayInit",
    "onOverlayReset", "copyImage", "copyPixels", "saveImage", "cancelCapture",
  ]);
  assert.equal(await page.evaluate(() => window.quorvelle.platform), "win32");
  assert.equal(await page.evaluate(async () => (await window.buildBridge()) === window.quorvelle), true);
  assert.deepEqual(host.commands(), ["get_platform"]);
});

test("awaited members return the reply; the others drop it, errors included", async () => {
  await openBlank();
  const result = await page.evaluate(async () => {
    const q = window.quorvelle;
    const settings = await q.getSettings();
    const pixels = new Uint8ClampedArray([1, 2, 3, 4, 250, 251, 252, 253]);
    const dropped = [
      q.copyImage("data:x"), q.copyPixels({ width: 2, height: 1, pixels }), q.startCapture(),
      q.setLaunch(true, false) instanceof Promise,
    ];
    const launch = await q.setLaunch(true, false);
    return { settings, dropped, launch };
  });
  assert.deepEqual(result, {
    settings: { hotkey: "PrintScreen", launchAtLogin: true, startHidden: false },
    dropped: [undefined, undefined, undefined, true],
    launch: null,
  });
  await host.waitForCommand("start_capture");
  assert.deepEqual(host.calls.find((c) => c.command === "copy_image").args, { dataUrl: "data:x" });
  const { width, height, pixels } = (await host.waitForCommand("copy_pixels")).args;
  assert.deepEqual([width, height, [...pixels]], [2, 1, [1, 2, 3, 4, 250, 251, 252, 253]]);
  assert.deepEqual(host.calls.find((c) => c.command === "set_launch").args, { launchAtLogin: true, startHidden: false });
});

test("copyPixels hands the pixels to the host's shared-memory function; a refusal sends them as a request", async () => {
  await openBlank();
  const handed = await page.evaluate(() => {
    const handed = [];
    window.__quorvelleSendPixels = (width, height, pixels) => {
      handed.push([width, height, [...pixels]]);
      return handed.length === 1; // takes the first, refuses the second
    };
    const pixels = new Uint8ClampedArray([9, 8, 7, 6]);
    window.quorvelle.copyPixels({ width: 1, height: 1, pixels });
    window.quorvelle.copyPixels({ width: 1, height: 1, pixels });
    return handed;
  });
  assert.deepEqual(handed, [[1, 1, [9, 8, 7, 6]], [1, 1, [9, 8, 7, 6]]]);
  const { args } = await host.waitForCommand("copy_pixels");
  assert.deepEqual([args.width, args.height, [...args.pixels]], [1, 1, [9, 8, 7, 6]]);
  assert.equal(host.commands().filter((c) => c === "copy_pixels").length, 1, "only the refused one was sent");
});

test("onOverlayInit fetches the capture per delivery; a failed fetch skips the callback", async () => {
  await openBlank();
  await page.evaluate(() => {
    window.deliveries = [];
    window.quorvelle.onOverlayInit(({ bitmap, order, width, height }) => {
      window.deliveries.push({ bytes: [...bitmap], order, width, height, isBytes: bitmap instanceof Uint8Array });
    });
    window.__quorvelleEvent("overlay:init", { index: 9, width: 1, height: 2 });
  });
  await host.waitFor((c) => c.command === "get_capture" && c.args.index === 9);
  await page.evaluate(() => window.__quorvelleEvent("overlay:init", { index: 1, width: 2, height: 1 }));
  await page.waitForFunction(() => window.deliveries.length > 0);
  assert.deepEqual(await page.evaluate(() => window.deliveries), [{ bytes: [1, 2, 3, 4, 5, 6, 7, 8], order: "bgra", width: 2, height: 1, isBytes: true }]);
});

test("onOverlayInit takes a capture handed over for the announced monitor and size, once", async () => {
  await openBlank();
  const deliveries = await page.evaluate(() => {
    const deliveries = [];
    window.quorvelle.onOverlayInit(({ bitmap, order, width, height }) => deliveries.push({ bytes: [...bitmap], order, width, height }));
    const handOver = (index, width, height, order) => {
      window.__quorvelleSharedCapture = { index, width, height, order, bytes: new Uint8Array([9, 8, 7, 6, 5, 4, 3, 2]).buffer };
    };
    // The byte order it states ("rgba"), or blue, green, red, alpha without one.
    handOver(0, 2, 1, "rgba");
    window.__quorvelleEvent("overlay:init", { index: 0, width: 2, height: 1 });
    handOver(0, 2, 1);
    window.__quorvelleEvent("overlay:init", { index: 0, width: 2, height: 1 });
    for (const [index, width, height] of [[1, 2, 1], [0, 1, 2]]) {
      handOver(0, 2, 1);  // a hand-over for another monitor or size is dropped
      window.__quorvelleEvent("overlay:init", { index, width, height });
    }
    window.__quorvelleEvent("overlay:init", { index: 0, width: 2, height: 1 });
    return { deliveries, left: "__quorvelleSharedCapture" in window };
  });
  assert.deepEqual(deliveries, {
    deliveries: [
      { bytes: [9, 8, 7, 6, 5, 4, 3, 2], order: "rgba", width: 2, height: 1 },
      { bytes: [9, 8, 7, 6, 5, 4, 3, 2], order: "bgra", width: 2, height: 1 },
    ],
    left: false,
  });
  await host.waitFor(() => host.calls.filter((c) => c.command === "get_capture").length === 3);
  assert.deepEqual(host.calls.filter((c) => c.command === "get_capture").map((c) => c.args.index), [1, 0, 0]);
});

test("a buffer WebView2 shares is the hand-over its additional data describes", async () => {
  await openBlank({ webView2: true });
  const deliveries = await page.evaluate(() => {
    const deliveries = [];
    window.quorvelle.onOverlayInit(({ bitmap, width, height }) => deliveries.push({ bytes: [...bitmap], width, height }));
    const share = (additionalData) => {
      const event = new Event("sharedbufferreceived");
      event.additionalData = additionalData;
      event.getBuffer = () => new Uint8Array([1, 1, 2, 2, 3, 3, 4, 4]).buffer;
      window.chrome.webview.dispatchEvent(event);
    };
    share({ index: 1, width: 1, height: 2 });
    window.__quorvelleEvent("overlay:init", { index: 1, width: 1, height: 2 });
    share(null);  // no description: fetched instead
    window.__quorvelleEvent("overlay:init", { index: 1, width: 1, height: 2 });
    return deliveries;
  });
  assert.deepEqual(deliveries, [{ bytes: [1, 1, 2, 2, 3, 3, 4, 4], width: 1, height: 2 }]);
  await host.waitFor((c) => c.command === "get_capture" && c.args.index === 1);
});

test("overlay:reset reaches the page and drops a capture handed over for nobody", async () => {
  await openBlank();
  const seen = await page.evaluate(() => {
    let resets = 0;
    window.quorvelle.onOverlayReset(() => { resets += 1; });
    window.__quorvelleSharedCapture = { index: 0, width: 1, height: 1, bytes: new ArrayBuffer(4) };
    window.marker = 1;
    window.__quorvelleEvent("overlay:reset", null);
    return { resets, shared: "__quorvelleSharedCapture" in window, marker: window.marker };
  });
  assert.deepEqual(seen, { resets: 1, shared: false, marker: 1 });
});

test("a failing get_platform leaves the overlay page without a view", async () => {
  host.clear();
  host.handlers.get_platform = () => ({ error: "indisponível" });
  try {
    page = await openPage(browser.context, `${host.origin}/overlay/overlay.html`);
    await host.waitForCommand("get_platform");
    await page.waitForFunction(() => document.readyState === "complete");
    assert.equal(await page.$(".ov-root"), null);
    assert.deepEqual(host.commands(), ["get_platform"]);
  } finally {
    host.handlers.get_platform = () => "win32";
  }
});
