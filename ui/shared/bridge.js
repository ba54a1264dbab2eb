// The bridge between a page and the host: commands go out as same-origin
// POST /ipc/<command> requests, events come in through window.__quorvelleEvent.
// Both pages import this module and await buildBridge() before they draw.

const listeners = new Map();

function listen(name, handler) {
  if (!listeners.has(name)) listeners.set(name, new Set());
  listeners.get(name).add(handler);
}

window.__quorvelleEvent = (name, payload) => {
  for (const handler of listeners.get(name) ?? []) handler(payload);
};

async function invoke(command, args = {}, { raw = false } = {}) {
  const response = await fetch(`/ipc/${command}`, { method: "POST", body: JSON.stringify(args) });
  if (!response.ok) throw new Error(await response.text());
  if (raw) return new Uint8Array(await response.arrayBuffer());
  return response.json();
}

// Fire-and-forget: the reply, an error included, is dropped unseen.
function send(command, args) {
  invoke(command, args).catch(() => {});
}

// The body of "copy_pixels": width and height as 32-bit little-endian numbers,
// then the RGBA pixels.
function pixelBody({ width, height, pixels }) {
  const body = new Uint8Array(8 + pixels.length);
  const header = new DataView(body.buffer);
  header.setUint32(0, width, true);
  header.setUint32(4, height, true);
  // Copied as bytes of the same type: a plain memory copy.
  body.set(new Uint8Array(pixels.buffer, pixels.byteOffset, pixels.length), 8);
  return body;
}

// Fire-and-forget, as send(). Where the host gives the page a way to hand the
// pixels over as shared memory (window.__quorvelleSendPixels, answering whether
// it did), that goes first: a large request body is slow to cross.
function sendPixels(image) {
  if (window.__quorvelleSendPixels?.(image.width, image.height, image.pixels) === true) return;
  fetch("/ipc/copy_pixels", { method: "POST", body: pixelBody(image) }).catch(() => {});
}

// The host may hand the capture over ahead of "overlay:init", as shared memory
// behind window.__quorvelleSharedCapture; it is taken once, and only when it is
// the announced monitor at the announced size. Its pixels are blue, green, red,
// alpha unless it says they are already "rgba".
function takeSharedCapture(index, width, height) {
  const shared = window.__quorvelleSharedCapture;
  delete window.__quorvelleSharedCapture;
  if (!shared || shared.index !== index || shared.width !== width || shared.height !== height) return null;
  return { bitmap: new Uint8Array(shared.bytes), order: shared.order === "rgba" ? "rgba" : "bgra" };
}

// WebView2 hands shared memory over with its "sharedbufferreceived" event; the
// capture's monitor and size come with it as the buffer's additional data.
window.chrome?.webview?.addEventListener("sharedbufferreceived", (event) => {
  const { index, width, height } = event.additionalData ?? {};
  window.__quorvelleSharedCapture = { index, width, height, bytes: event.getBuffer() };
});

// The callback gets the capture's pixels with their byte order, "bgra" or "rgba".
function onOverlayInit(callback) {
  listen("overlay:init", ({ index, width, height }) => {
    const shared = takeSharedCapture(index, width, height);
    if (shared) {
      callback({ ...shared, width, height });
      return;
    }
    invoke("get_capture", { index }, { raw: true })
      .then((bitmap) => callback({ bitmap, order: "bgra", width, height }))
      .catch(() => {});
  });
}

// The capture cycle has ended: the overlay page starts afresh in place. A
// capture handed over but never announced is dropped with it.
function onOverlayReset(callback) {
  listen("overlay:reset", () => {
    delete window.__quorvelleSharedCapture;
    callback();
  });
}

function createBridge(platform) {
  return Object.freeze({
    platform,
    startCapture: () => send("start_capture"),
    getHotkey: () => invoke("get_hotkey"),
    minimizeWindow: () => send("minimize_window"),
    hideWindow: () => send("hide_window"),
    getSettings: () => invoke("get_settings"),
    setHotkey: (accelerator) => invoke("set_hotkey", { accelerator }),
    setLaunch: (launchAtLogin, startHidden) => invoke("set_launch", { launchAtLogin, startHidden }),
    pauseHotkey: () => send("pause_hotkey"),
    resumeHotkey: () => send("resume_hotkey"),
    overlayReady: () => send("overlay_ready"),
    overlayPainted: () => send("overlay_painted"),
    onOverlayInit,
    onOverlayReset,
    copyImage: (dataUrl) => send("copy_image", { dataUrl }),
    copyPixels: sendPixels,
    saveImage: (dataUrl) => send("save_image", { dataUrl }),
    cancelCapture: () => send("cancel_capture"),
  });
}

let building = null;

// Builds window.quorvelle once per page load; later calls get the same
// promise. A failing get_platform leaves the promise rejected, so the page
// never draws its view.
export function buildBridge() {
  if (building) return building;
  if (window.quorvelle) return (building = Promise.resolve(window.quorvelle));
  building = invoke("get_platform").then((platform) => {
    const bridge = createBridge(platform);
    window.quorvelle = bridge;
    return bridge;
  });
  return building;
}
