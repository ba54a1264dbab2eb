// The overlay page in headless Chromium against the fake host.
import { test, before, after, afterEach } from "node:test";
import assert from "node:assert/strict";
import { startFakeHost } from "./support/fake-host.mjs";
import { launchBrowser, openPage } from "./support/browser.mjs";
import { decodeExport, hex } from "./support/png.mjs";

const VIEW = { width: 400, height: 300 };
const ORANGE = hex("#FF8D48");

// Capture buffer (blue, green, red, alpha): the page shows [40, x & 255, y & 255].
function makeCapture(width, height) {
  const bytes = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      bytes.set([y & 255, x & 255, 40, 255], (y * width + x) * 4);
    }
  }
  return bytes;
}
const imagePixel = (x, y) => [40, x & 255, y & 255, 255];

let host, browser, page;
const captures = new Map();

before(async () => {
  host = await startFakeHost({ get_capture: ({ index }) => ({ bytes: captures.get(index) ?? new Uint8Array(0) }) });
  browser = await launchBrowser();
  await browser.context.addInitScript(() => window.localStorage.clear());
});
after(async () => {
  await browser?.close();
  await host?.close();
});
afterEach(async () => {
  if (page) assert.deepEqual(page.errors, []);
  await page?.close();
  page = null;
});

async function openOverlay({ width = 800, height = 600 } = {}) {
  host.clear();
  captures.set(0, makeCapture(width, height));
  page = await openPage(browser.context, `${host.origin}/overlay/overlay.html`, VIEW);
  await host.waitForCommand("overlay_ready");
  await sendInit(0, width, height);
  await host.waitForCommand("overlay_painted");
  return page;
}

function sendInit(index, width, height) {
  return page.evaluate((payload) => window.__quorvelleEvent("overlay:init", payload), { index, width, height });
}

async function drag(from, ...points) {
  await holdDrag(from, ...points);
  await page.mouse.up();
}

// A drag that keeps its button down at the last point.
async function holdDrag(from, ...points) {
  await page.mouse.move(...from);
  await page.mouse.down();
  for (const point of points) await page.mouse.move(...point, { steps: 2 });
}

const isExport = (command) => ["copy_pixels", "save_image"].includes(command);
const phase = () => page.$eval(".ov-root", (root) => root.dataset.phase);
const chooseTool = (tool) => page.click(`.toolbar [data-tool="${tool}"]`);
const isDisabled = (action) => page.$eval(`.toolbar [data-action="${action}"]`, (b) => b.disabled);

async function copyAndDecode() {
  const before = host.calls.filter((c) => c.command === "copy_pixels").length;
  await page.keyboard.press("Enter");
  await host.waitFor(() => host.calls.filter((c) => c.command === "copy_pixels").length > before);
  return decodeExport(host.calls.filter((c) => c.command === "copy_pixels").at(-1));
}

function assertColor(actual, expected, what) {
  assert.ok(actual.every((v, i) => Math.abs(v - expected[i]) <= 3), `${what}: ${actual} is not ${expected}`);
}

// How many pixels of the box [x0, x1) × [y0, y1) are near the colour (text ink).
function countNear(png, [x0, y0, x1, y1], colour) {
  let count = 0;
  for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) if (png.pixel(x, y).every((v, i) => Math.abs(v - colour[i]) < 8)) count++;
  return count;
}

test("start-up handshake, image building and a buffer of the wrong length", async () => {
  await openOverlay();
  assert.deepEqual(host.commands(), ["get_platform", "overlay_ready", "get_capture", "overlay_painted"]);
  assert.deepEqual(host.calls[2].args, { index: 0 });
  assert.equal(await page.title(), "Quorvelle Print — Captura");
  // Blue and red swapped into place: top-left pixel of the shot is [40, 0, 0].
  const shotPixel = await page.$eval(".ov-shot", (c) => [...c.getContext("2d").getImageData(3, 5, 1, 1).data]);
  assert.deepEqual(shotPixel, imagePixel(3, 5));

  captures.set(7, new Uint8Array(10));
  await sendInit(7, 800, 600);
  await host.waitFor((c) => c.command === "get_capture" && c.args.index === 7);
  captures.set(8, makeCapture(40, 30));
  await sendInit(8, 40, 30);
  await host.waitFor(() => host.commands().filter((c) => c === "overlay_painted").length === 2);
  assert.equal(await page.$eval(".ov-shot", (c) => c.width), 40);
  assert.equal(host.commands().filter((c) => c === "overlay_painted").length, 2);
});

test("a click or a drag under 4 px stays idle; a real drag selects", async () => {
  await openOverlay();
  await page.mouse.click(100, 100);
  assert.equal(await phase(), "idle");
  await drag([100, 100], [103, 200]);
  assert.equal(await phase(), "idle");
  assert.equal(await page.isVisible(".ov-frame"), false);
  await drag([200, 150], [100, 100]);
  assert.equal(await phase(), "selected");
  assert.equal(await page.textContent(".ov-size"), "200 × 100");
  assert.equal(await page.isVisible(".toolbar"), true);
  assert.equal(await page.$$eval(".ov-handle:not([hidden])", (h) => h.length), 8);
});

test("moving clamps to the view and a handle drag flips the selection", async () => {
  await openOverlay();
  await drag([100, 100], [200, 150]);
  await drag([150, 120], [-50, -50]); // pointer leaves the view while captured
  const frame = () => page.$eval(".ov-frame", (f) => [f.style.left, f.style.top, f.style.width, f.style.height].join(" "));
  assert.equal(await frame(), "0px 0px 100px 50px");
  const se = await page.$eval(".ov-handle--se", (h) => { const r = h.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; });
  await drag(se, [se[0] - 150, se[1] + 20]);
  // Dragging "se" 150 px left, past the left edge, flips the selection.
  assert.equal(await frame(), "-50px 0px 50px 70px");
});

test("every annotation kind is drawn into the exported PNG at the image's scale", async () => {
  // View (vx, vy) in the selection (50,50)–(350,250) exports at ((vx−50)·2, (vy−50)·2),
  // which shows image pixel (ex + 100, ey + 100).
  const exported = (ex, ey) => imagePixel(ex + 100, ey + 100);
  const cases = [
    ["rect", async () => drag([100, 100], [200, 180]), (png) => {
      assertColor(png.pixel(97, 180), ORANGE, "left edge, inner half");
      assertColor(png.pixel(103, 180), ORANGE, "left edge, outer half (8 px wide)");
      assertColor(png.pixel(94, 180), exported(94, 180), "outside the stroke");
      assertColor(png.pixel(200, 180), exported(200, 180), "inside the rectangle");
    }],
    ["ellipse", async () => drag([100, 100], [200, 180]), (png) => {
      assertColor(png.pixel(100, 180), ORANGE, "leftmost point");
      assertColor(png.pixel(200, 180), exported(200, 180), "centre");
    }],
    ["arrow", async () => drag([100, 150], [250, 150]), (png) => {
      assertColor(png.pixel(240, 200), ORANGE, "shaft");
      assertColor(png.pixel(390, 200), ORANGE, "head near the tip");
      assertColor(png.pixel(390, 180), exported(390, 180), "beside the head");
    }],
    ["pen", async () => drag([100, 120], [150, 120], [200, 120], [250, 120]), (png) => {
      assertColor(png.pixel(250, 140), ORANGE, "on the stroke");
      assertColor(png.pixel(250, 150), exported(250, 150), "beside the stroke");
    }],
    ["blur", async () => drag([100, 100], [240, 170]), (png) => {
      // 280 × 140 image pixels: blocks of 10, aligned with the area.
      for (const [cx, cy] of [[100, 100], [150, 160], [370, 230]]) {
        const corner = png.pixel(cx + 1, cy + 1);
        assert.deepEqual(png.pixel(cx + 8, cy + 8), corner, `block at ${cx},${cy} is flat`);
        assert.notDeepEqual(exported(cx + 8, cy + 8), exported(cx + 1, cy + 1));
      }
      assertColor(png.pixel(95, 95), exported(95, 95), "outside the area");
    }],
    ["text", async () => {
      await page.mouse.click(100, 100);
      await page.keyboard.type("Hi");
      await page.keyboard.press("Escape");
    }, (png) => {
      const orange = countNear(png, [100, 100, 200, 160], ORANGE);
      assert.ok(orange > 100, `text pixels: ${orange}`);
    }],
  ];
  await openOverlay();
  for (const [tool, act, check] of cases) {
    await drag([50, 50], [350, 250]);
    await chooseTool(tool);
    await act();
    assert.equal(await isDisabled("undo"), false, `${tool} committed`);
    const png = await copyAndDecode();
    assert.deepEqual([png.width, png.height], [600, 400]);
    try {
      check(png);
    } catch (error) {
      error.message = `${tool}: ${error.message}`;
      throw error;
    }
    // A right click drops the selection and its annotation for the next kind.
    await page.mouse.click(10, 10, { button: "right" });
    assert.equal(await phase(), "idle");
  }
});

test("the part of a selection outside the image exports transparent", async () => {
  await openOverlay({ width: 800, height: 300 }); // the image covers the top 150 view pixels
  await drag([50, 100], [150, 200]);
  const png = await copyAndDecode();
  assert.deepEqual([png.width, png.height], [200, 200]);
  assert.deepEqual(png.pixel(10, 50), imagePixel(110, 250));
  assert.equal(png.pixel(10, 150)[3], 0);
});

test("undo, redo and the redo stack", async () => {
  await openOverlay();
  await drag([20, 20], [380, 280]);
  await chooseTool("rect");
  const shapes = [[40, 40], [120, 40], [200, 40], [280, 40]];
  // The middle of a 40 × 40 box's left edge, in the export of the selection
  // from view (20, 20); the image pixel under an export pixel is 40 further on.
  const edge = ([x, y]) => [(x - 20) * 2, (y + 20 - 20) * 2];
  const under = ([ex, ey]) => imagePixel(ex + 40, ey + 40);
  for (const [x, y] of shapes.slice(0, 3)) await drag([x, y], [x + 40, y + 40]);
  await page.keyboard.press("Control+z");
  await page.keyboard.press("Control+z");
  assert.equal(await isDisabled("redo"), false);
  await page.keyboard.press("Control+Shift+Z");
  let png = await copyAndDecode();
  assertColor(png.pixel(...edge(shapes[1])), ORANGE, "redone second shape");
  assertColor(png.pixel(...edge(shapes[2])), under(edge(shapes[2])), "third shape still undone");
  await drag(shapes[3], [shapes[3][0] + 40, shapes[3][1] + 40]);
  assert.equal(await isDisabled("redo"), true, "a new shape empties the redo stack");
  await page.keyboard.press("Control+y");
  png = await copyAndDecode();
  assertColor(png.pixel(...edge(shapes[2])), under(edge(shapes[2])), "nothing to redo");
  await page.click('.toolbar [data-action="undo"]');
  await page.click('.toolbar [data-action="undo"]');
  await page.click('.toolbar [data-action="undo"]');
  assert.equal(await isDisabled("undo"), true);
  // A press outside the selection with the move tool drops every annotation.
  await page.keyboard.press("Control+Shift+Z");
  await chooseTool("move");
  await page.mouse.click(5, 5);
  assert.equal(await phase(), "idle");
  await drag([20, 20], [380, 280]);
  assert.equal(await isDisabled("undo"), true);
  assert.equal(await isDisabled("redo"), true);
});

test("the annotation layer holds pixels only while there is something on it", async () => {
  await openOverlay();
  const layerSize = () => page.$eval(".ov-annot", (c) => [c.width, c.height]);
  await drag([20, 20], [380, 280]);
  assert.deepEqual(await layerSize(), [0, 0], "a bare selection");
  await chooseTool("rect");
  await holdDrag([40, 40], [100, 100]);
  assert.deepEqual(await layerSize(), [VIEW.width, VIEW.height], "a shape being drawn");
  await page.mouse.up();
  assert.deepEqual(await layerSize(), [VIEW.width, VIEW.height], "a committed shape");
  const png = await copyAndDecode();
  assertColor(png.pixel(40, 60), ORANGE, "the shape's left edge in the export");
  await page.keyboard.press("Control+z");
  assert.deepEqual(await layerSize(), [0, 0], "every shape undone");
  await page.keyboard.press("Control+Shift+Z");
  assert.deepEqual(await layerSize(), [VIEW.width, VIEW.height], "redone");
  await page.evaluate(() => window.__quorvelleEvent("overlay:reset", {}));
  assert.deepEqual(await layerSize(), [0, 0], "after the cycle");
});

test("overlay:reset starts the page afresh in place and announces it again", async () => {
  await openOverlay();
  await page.evaluate(() => { window.notReloaded = true; });
  await drag([20, 20], [380, 280]);
  await chooseTool("rect");
  await drag([40, 40], [80, 80]);
  await drag([120, 40], [160, 80]);
  await page.keyboard.press("Control+z");
  await chooseTool("text");
  await page.mouse.click(200, 200);
  await page.keyboard.type("abc");

  host.clear();
  await page.evaluate(() => window.__quorvelleEvent("overlay:reset", null));
  await host.waitForCommand("overlay_ready");
  assert.deepEqual(await page.evaluate(() => ({
    notReloaded: window.notReloaded,
    phase: document.querySelector(".ov-root").dataset.phase,
    toolbar: document.querySelector(".toolbar") !== null,
    editorHidden: document.querySelector(".ov-text-editor").hidden,
    shot: [document.querySelector(".ov-shot").width, document.querySelector(".ov-shot").height],
  })), { notReloaded: true, phase: "idle", toolbar: false, editorHidden: true, shot: [0, 0] });

  // The next capture, at the view's own scale this time: nothing of the last
  // one is drawn, undone or selected, and the move tool is back.
  captures.set(0, makeCapture(VIEW.width, VIEW.height));
  await sendInit(0, VIEW.width, VIEW.height);
  await host.waitForCommand("overlay_painted");
  assert.equal(await phase(), "idle");
  await drag([20, 20], [380, 280]);
  assert.equal(await isDisabled("undo"), true);
  assert.equal(await isDisabled("redo"), true);
  assert.equal(await page.$eval('.toolbar [data-tool="move"]', (b) => b.classList.contains("tb-btn--active")), true);
  const png = await copyAndDecode();
  assert.deepEqual([png.width, png.height], [360, 260]);
  for (const [x, y] of [[20, 40], [100, 40], [180, 180]]) {
    assertColor(png.pixel(x, y), imagePixel(x + 20, y + 20), `export pixel ${x},${y}`);
  }
});

test("text editor: Enter, Esc, outside press, tool change and Ctrl+Z", async () => {
  await openOverlay();
  await drag([20, 20], [380, 280]);
  await chooseTool("rect");
  await drag([40, 40], [80, 80]);
  await chooseTool("text");
  const editorOpen = () => page.isVisible(".ov-text-editor");

  // Ctrl+Z inside the editor belongs to the editor, not to the annotations.
  await page.mouse.click(200, 100);
  assert.equal(await editorOpen(), true);
  assert.equal(await page.evaluate(() => document.activeElement.className), "ov-text-editor");
  await page.keyboard.type("abc");
  await page.keyboard.press("Control+z");
  assert.equal(await isDisabled("undo"), false);
  assert.equal(await isDisabled("redo"), true, "Ctrl+Z in the editor undid no annotation");

  // Enter while an input method composes does not commit.
  await page.$eval(".ov-text-editor", (el) => el.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", isComposing: true, bubbles: true, cancelable: true })));
  assert.equal(await editorOpen(), true);

  // A paste brings plain text only.
  await page.$eval(".ov-text-editor", (el) => {
    el.value = "";
    const data = new DataTransfer();
    data.setData("text/html", "<b>bold</b>");
    data.setData("text/plain", "bold\r\nline");
    el.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  });
  assert.equal(await page.$eval(".ov-text-editor", (el) => el.value), "bold\nline");

  // Esc commits and the capture goes on; a second Esc cancels.
  await page.keyboard.press("Escape");
  assert.equal(await editorOpen(), false);
  assert.equal(host.commands().includes("cancel_capture"), false);

  // Outside press commits and does nothing else.
  await page.mouse.click(200, 200);
  await page.keyboard.type("second");
  await page.mouse.click(300, 150);
  assert.equal(await editorOpen(), false);
  assert.equal(await phase(), "selected");

  // Choosing another tool commits; choosing text again keeps the editor.
  await page.mouse.click(100, 200);
  await page.keyboard.type("third");
  await chooseTool("text");
  assert.equal(await editorOpen(), true);
  await chooseTool("pen");
  assert.equal(await editorOpen(), false);

  // Blank text is never added: rect + three texts, four undos empty the list.
  await chooseTool("text");
  await page.mouse.click(150, 60);
  await page.keyboard.type("   ");
  await page.keyboard.press("Escape");
  for (let i = 0; i < 4; i++) await page.keyboard.press("Control+z");
  assert.equal(await isDisabled("undo"), true);
  assert.equal(host.commands().includes("cancel_capture"), false);
  await page.keyboard.press("Escape");
  await host.waitForCommand("cancel_capture");
});

test("text editor: Shift+Enter breaks the line, Enter commits and copies; the size bar follows", async () => {
  await openOverlay();
  await drag([20, 20], [380, 200]);
  await chooseTool("text");
  await page.mouse.click(100, 100);
  await page.keyboard.type("a");
  await page.keyboard.press("Shift+Enter");
  await page.keyboard.type("b");
  assert.equal(await page.$eval(".ov-text-editor", (el) => el.value), "a\nb");
  // The size bar sits 46 px above the editor and resizes the text live.
  assert.deepEqual(await page.$eval(".ov-text-sizebar", (bar) => [bar.style.left, bar.style.top]), ["100px", "54px"]);
  await page.$eval(".ov-text-sizebar .ov-slider", (s) => { s.value = "48"; s.dispatchEvent(new Event("input", { bubbles: true })); });
  assert.equal(await page.$eval(".ov-text-editor", (el) => el.style.fontSize), "48px");
  for (const part of [".ov-slider", ".ov-slider-value"]) {
    await page.click(`.ov-text-sizebar ${part}`);
    assert.equal(await page.evaluate(() => document.activeElement.className), "ov-text-editor", `focus back after ${part}`);
    assert.equal(await page.$eval(".ov-text-editor", (el) => el.value), "a\nb");
  }
  await page.keyboard.press("Enter");
  await host.waitForCommand("copy_pixels");
  assert.equal(await page.isVisible(".ov-text-editor"), false);
  assert.equal(await isDisabled("undo"), false);
});

test("copy while typing exports the open text without committing it", async () => {
  await openOverlay();
  await drag([50, 50], [350, 250]);
  await chooseTool("text");
  await page.mouse.click(100, 100);
  await page.keyboard.type("Hello");
  await page.click('.toolbar [data-action="copy"]');
  const call = await host.waitForCommand("copy_pixels");
  const png = decodeExport(call);
  assert.ok(countNear(png, [100, 100, 250, 160], ORANGE) > 100);
  assert.equal(await page.isVisible(".ov-text-editor"), true);
  assert.equal(await isDisabled("undo"), true);
});

test("right click resets a selection, and cancels otherwise", async () => {
  await openOverlay();
  await drag([50, 50], [350, 250]);
  await chooseTool("pen");
  await drag([100, 100], [200, 200]);
  await page.mouse.click(200, 150, { button: "right" });
  assert.equal(await phase(), "idle");
  assert.equal(await page.isVisible(".toolbar"), false);
  assert.equal(host.commands().includes("cancel_capture"), false);
  await drag([50, 50], [350, 250]);
  assert.equal(await page.$eval('.toolbar [data-tool="move"]', (b) => b.classList.contains("tb-btn--active")), true);
  assert.equal(await isDisabled("undo"), true);
  await page.mouse.click(200, 150, { button: "right" });
  await page.mouse.click(200, 150, { button: "right" });
  await host.waitForCommand("cancel_capture");
});

test("a drag ends with its button: a right click or a move without a button ends it", async (t) => {
  const handleCentre = () => page.$eval(".ov-handle--se", (h) => { const r = h.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; });
  const frame = () => page.$eval(".ov-frame", (f) => (f.hidden ? "none" : [f.style.left, f.style.top, f.style.width, f.style.height].join(" ")));
  const hover = (x, y) => page.evaluate(([clientX, clientY]) => window.dispatchEvent(new PointerEvent("pointermove", { clientX, clientY, buttons: 0 })), [x, y]);
  const grips = { move: async () => [150, 120], resize: handleCentre };
  for (const [kind, grip] of Object.entries(grips)) {
    await t.test(`right click while ${kind === "move" ? "moving" : "resizing"}`, async () => {
      await openOverlay();
      await drag([50, 50], [250, 200]);
      await page.mouse.move(...(await grip()));
      await page.mouse.down();
      await page.mouse.move(200, 180, { steps: 2 });
      await page.mouse.down({ button: "right" });
      await page.mouse.up({ button: "right" });
      await page.mouse.move(300, 260, { steps: 2 });
      assert.equal(await phase(), "idle");
      assert.equal(await frame(), "none", "no selection follows the pointer after the reset");
      await page.mouse.up();
      assert.equal(await frame(), "none");
      assert.equal(host.commands().includes("cancel_capture"), false);
      await page.close();
      page = null;
    });
    await t.test(`a lost release while ${kind === "move" ? "moving" : "resizing"}`, async () => {
      await openOverlay();
      await drag([50, 50], [250, 200]);
      await page.mouse.move(...(await grip()));
      await page.mouse.down();
      await page.mouse.move(200, 180, { steps: 2 });
      const held = await frame();
      // The release went elsewhere: the next move comes with no button down.
      await hover(300, 260);
      await hover(320, 280);
      assert.equal(await frame(), held, "the hovering pointer drags nothing");
      assert.equal(await phase(), "selected");
      assert.equal(await page.isVisible(".toolbar"), true);
      await page.mouse.up();
      await page.close();
      page = null;
    });
  }
  await t.test("a lost release while selecting", async () => {
    await openOverlay();
    await holdDrag([50, 50], [150, 120]);
    await hover(300, 260);
    assert.equal(await phase(), "selected");
    assert.equal(await frame(), "50px 50px 100px 70px");
    await page.mouse.up();
  });
});

test("held keys: Enter copies once; Esc held after a text commits it and does not cancel; a new press always acts", async () => {
  await openOverlay();
  await drag([50, 50], [250, 200]);
  const hold = async (key, modifier) => {
    if (modifier) await page.keyboard.down(modifier);
    for (let i = 0; i < 4; i++) await page.keyboard.down(key); // the later presses repeat
    await page.keyboard.up(key);
    if (modifier) await page.keyboard.up(modifier);
  };
  await hold("Enter");
  await hold("s", "Control");
  await host.waitForCommand("save_image");
  assert.deepEqual(host.commands().filter(isExport), ["copy_pixels", "save_image"]);

  await chooseTool("text");
  await page.mouse.click(100, 100);
  await page.keyboard.type("Hi");
  await hold("Escape");
  assert.equal(await page.isVisible(".ov-text-editor"), false);
  assert.equal(await isDisabled("undo"), false, "the text was committed");
  await page.keyboard.press("Enter");
  await host.waitFor(() => host.commands().filter((c) => c === "copy_pixels").length === 2);
  assert.equal(host.commands().includes("cancel_capture"), false);

  // The web view flags a press as a repeat when it missed the key's release,
  // as when that key ended the last cycle and hid the window: the page goes by
  // the keys it saw go down and up, and forgets them when it loses the keyboard.
  await page.evaluate(() => window.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", code: "Enter", repeat: true, bubbles: true, cancelable: true })));
  await host.waitFor(() => host.commands().filter((c) => c === "copy_pixels").length === 3);
  await page.keyboard.down("Escape");
  await page.evaluate(() => window.dispatchEvent(new Event("blur")));
  await page.keyboard.down("Escape");
  await host.waitFor(() => host.commands().filter((c) => c === "cancel_capture").length === 2);
  await page.keyboard.up("Escape");
});

test("a copy or save pressed before the drag's release runs on the selection the drag leaves", async (t) => {
  const exports = () => host.commands().filter(isExport);
  const cases = [
    { name: "Enter while selecting", key: "Enter", to: [250, 200], expect: ["copy_pixels"] },
    { name: "Ctrl+S while selecting", key: "Control+s", to: [250, 200], expect: ["save_image"] },
    { name: "Enter on a drag too small to select", key: "Enter", to: [52, 52], expect: [] },
  ];
  for (const { name, key, to, expect } of cases) {
    await t.test(name, async () => {
      await openOverlay();
      await holdDrag([50, 50], [150, 120]);
      await page.keyboard.press(key);
      assert.deepEqual(exports(), [], "nothing leaves before the release");
      await page.mouse.move(...to, { steps: 2 });
      await page.mouse.up();
      if (expect.length) {
        const call = await host.waitForCommand(expect[0]);
        const image = decodeExport(call);
        assert.deepEqual([image.width, image.height], [400, 300], "the drag's final selection, at the image's scale");
      }
      assert.deepEqual(exports(), expect);
      await page.close();
      page = null;
    });
  }
  await t.test("a right click during the drag cancels, and the waiting copy with it", async () => {
    await openOverlay();
    await holdDrag([50, 50], [150, 120]);
    await page.keyboard.press("Enter");
    await page.mouse.down({ button: "right" });
    await page.mouse.up({ button: "right" });
    await page.mouse.up();
    await host.waitForCommand("cancel_capture");
    assert.deepEqual(exports(), []);
  });
});

test("keys: Ctrl+S saves only once selected; Ctrl+Shift+C copies", async () => {
  await openOverlay();
  await page.keyboard.press("Control+s");
  await page.keyboard.press("Control+Shift+C");
  await drag([50, 50], [150, 150]);
  await page.keyboard.press("Control+s");
  await host.waitForCommand("save_image");
  await page.keyboard.press("Control+Shift+C");
  await host.waitForCommand("copy_pixels");
  assert.equal(host.commands().filter((c) => c === "save_image").length, 1);
  assert.equal(host.commands().filter((c) => c === "copy_pixels").length, 1);
});

test("toolbar popovers, size slider ranges and stored preferences", async () => {
  await openOverlay();
  await drag([50, 20], [350, 80]); // toolbar below, top 92: popovers open downward
  assert.equal(await page.$eval(".toolbar", (t) => t.dataset.popovers), "down");
  await page.click('.toolbar [data-action="color"]');
  await page.click('.tb-swatch[data-color="#0A84FF"]');
  assert.equal(await page.isVisible(".tb-popover"), false);
  assert.equal(await page.evaluate(() => localStorage.getItem("quorvelle:color")), "#0A84FF");
  await chooseTool("pen");
  await page.click('.toolbar [data-action="size"]');
  const slider = () => page.$eval(".tb-popover .ov-slider", (s) => [s.min, s.max, s.value, s.nextSibling.textContent]);
  assert.deepEqual(await slider(), ["1", "12", "4", "4px"]);
  await chooseTool("text");
  assert.equal(await page.isVisible(".tb-popover"), false, "a tool click closes the popover");
  await page.click('.toolbar [data-action="size"]');
  assert.deepEqual(await slider(), ["12", "64", "24", "24px"]);
  await page.$eval(".tb-popover .ov-slider", (s) => { s.value = "40"; s.dispatchEvent(new Event("input", { bubbles: true })); });
  assert.equal(await page.isVisible(".tb-popover"), true);
  assert.deepEqual(await page.evaluate(() => [1, 2, 3].map((i) => localStorage.getItem(["", "quorvelle:color", "quorvelle:strokeWidth", "quorvelle:fontSize"][i]))), ["#0A84FF", "4", "40"]);
});
