// Tables for the pages' pure logic (no DOM).
import { test } from "node:test";
import assert from "node:assert/strict";
import { acceleratorFromKey, keyCaps, launchRowTitle, launchAfterToggle } from "../../ui/main/accelerator.js";
import { readColor, readSize, loadPreferences, savePreferences, STROKE_RANGE, FONT_RANGE } from "../../ui/overlay/preferences.js";
import { placeToolbar, popoverDirection, placeTextSizeBar } from "../../ui/overlay/toolbar-layout.js";
import { pixelGrid } from "../../ui/overlay/pixelate.js";
import { exportSize, moveSelection, resizeSelection, coordinateLabel, sizeLabel, isTooSmall, contains, dimPieceSizes } from "../../ui/overlay/geometry.js";
import * as history from "../../ui/overlay/history.js";
import { overlayKeyAction } from "../../ui/overlay/keys.js";
import { startAnnotation, updateAnnotation, finishAnnotation } from "../../ui/overlay/annotations/registry.js";
import { arrowGeometry } from "../../ui/overlay/annotations/arrow.js";
import { textFromEditor } from "../../ui/overlay/annotations/text.js";

const press = (key, mods = {}) => ({ key, ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, ...mods });

test("accelerator from a key press", () => {
  const cases = [
    [press("p"), null],
    [press("P", { shiftKey: true }), "Shift+P"],
    [press("p", { ctrlKey: true, shiftKey: true }), "Ctrl+Shift+P"],
    [press("P", { shiftKey: true, ctrlKey: true }), "Ctrl+Shift+P"],
    [press("F5"), "F5"],
    [press("F12", { altKey: true }), "Alt+F12"],
    [press(" ", { shiftKey: true }), "Shift+Space"],
    [press(" ", { altKey: true }), "Alt+Space"],
    [press("!", { shiftKey: true }), null],
    [press("PrintScreen"), "PrintScreen"],
    [press("ArrowUp", { metaKey: true }), "Super+Up"],
    [press("7", { ctrlKey: true }), "Ctrl+7"],
    [press("Control", { ctrlKey: true }), null],
    [press("Shift", { ctrlKey: true, shiftKey: true }), null],
    [press("Alt", { altKey: true }), null],
    [press("Meta", { metaKey: true }), null],
    [press("s", { metaKey: true, shiftKey: true, altKey: true, ctrlKey: true }), "Ctrl+Alt+Shift+Super+S"],
    [press("Enter", { ctrlKey: true }), null],
    [press("é", { ctrlKey: true }), null],
    [press("F123"), null],
    [press("Tab", { ctrlKey: true }), null],
    // The letter the layout types (AZERTY's A sits where QWERTY has Q); a
    // non-Latin letter stands for the Latin letter of its physical key.
    [press("a", { code: "KeyQ", ctrlKey: true }), "Ctrl+A"],
    [press("Я", { code: "KeyZ", ctrlKey: true, shiftKey: true }), "Ctrl+Shift+Z"],
    [press("ψ", { code: "KeyC", altKey: true }), "Alt+C"],
    [press("ש", { code: "KeyA", ctrlKey: true }), "Ctrl+A"],
    [press("ي", { code: "KeyD", metaKey: true }), "Super+D"],
    [press("ı", { code: "KeyI", ctrlKey: true }), "Ctrl+I"],
    [press("é", { code: "Digit2", ctrlKey: true }), null],
    [press("ж", { code: "Semicolon", ctrlKey: true }), null],
  ];
  for (const [event, expected] of cases) assert.equal(acceleratorFromKey(event), expected, JSON.stringify(event));
});

test("key caps from an accelerator", () => {
  const cases = [
    ["CommandOrControl+Shift+P", ["Ctrl", "Shift", "P"]],
    ["Super+Shift+S", ["Win", "Shift", "S"]],
    ["PrintScreen", ["PrtScn"]],
    ["Command+K", ["⌘", "K"]],
    ["Alt+F4", ["Alt", "F4"]],
    ["", []],
    [undefined, []],
  ];
  for (const [accelerator, caps] of cases) assert.deepEqual(keyCaps(accelerator), caps, String(accelerator));
});

test("launch row title and switches", () => {
  assert.equal(launchRowTitle("linux"), "Iniciar com o sistema");
  assert.equal(launchRowTitle("win32"), "Iniciar com o Windows");
  assert.equal(launchRowTitle("freebsd"), "Iniciar com o Windows");
  const cases = [
    [{ launchAtLogin: false, startHidden: true }, "launchAtLogin", { launchAtLogin: true, startHidden: true }],
    [{ launchAtLogin: true, startHidden: false }, "launchAtLogin", { launchAtLogin: false, startHidden: false }],
    [{ launchAtLogin: true, startHidden: true }, "startHidden", { launchAtLogin: true, startHidden: false }],
  ];
  for (const [settings, which, expected] of cases) assert.deepEqual(launchAfterToggle(settings, which), expected);
});

test("stored preferences read back", () => {
  const colors = [["#FF8D48", "#FF8D48"], ["#ff8d48", "#FF8D48"], ["#000000", "#FF8D48"], ["#0A84FF", "#0A84FF"], [null, "#FF8D48"]];
  for (const [stored, expected] of colors) assert.equal(readColor(stored), expected, String(stored));
  const widths = [["12.4", 4], ["11.6", 12], ["0", 4], ["13", 4], ["abc", 4], [null, 4], ["1", 1], ["7.5", 8], ["Infinity", 4], ["", 4]];
  for (const [stored, expected] of widths) assert.equal(readSize(stored, STROKE_RANGE), expected, String(stored));
  const fonts = [["30.5", 31], ["11", 24], ["64", 64], ["64.2", 24], [null, 24]];
  for (const [stored, expected] of fonts) assert.equal(readSize(stored, FONT_RANGE), expected, String(stored));
});

test("preferences are written together and survive a failing store", () => {
  const map = new Map([["quorvelle:strokeWidth", "9"]]);
  const storage = { getItem: (k) => map.get(k) ?? null, setItem: (k, v) => map.set(k, v) };
  const prefs = loadPreferences(storage);
  assert.deepEqual(prefs, { color: "#FF8D48", strokeWidth: 9, fontSize: 24 });
  savePreferences(storage, { ...prefs, color: "#30D158" });
  assert.deepEqual(Object.fromEntries(map), { "quorvelle:color": "#30D158", "quorvelle:strokeWidth": "9", "quorvelle:fontSize": "24" });
  const broken = { getItem() { throw new Error("denied"); }, setItem() { throw new Error("full"); } };
  assert.deepEqual(loadPreferences(broken), { color: "#FF8D48", strokeWidth: 4, fontSize: 24 });
  assert.doesNotThrow(() => savePreferences(broken, prefs));
});

test("toolbar placement", () => {
  const W = 1920, H = 1080;
  const cases = [
    ["below the selection", { x: 600, y: 100, w: 800, h: 400 }, { left: 895, top: 512 }],
    ["above when the bottom is near", { x: 600, y: 600, w: 800, h: 420 }, { left: 895, top: 542 }],
    ["inside when both edges are near", { x: 600, y: 30, w: 800, h: 1000 }, { left: 895, top: 972 }],
    ["left clamp for a narrow selection", { x: 0, y: 100, w: 100, h: 100 }, { left: 8, top: 212 }],
    ["right clamp", { x: 1800, y: 100, w: 200, h: 100 }, { left: 1407, top: 212 }],
  ];
  for (const [name, sel, expected] of cases) assert.deepEqual(placeToolbar(sel, W, H), expected, name);
  // Inside the selection, never closer than 8 to the view's top.
  assert.equal(placeToolbar({ x: 0, y: 0, w: 600, h: 60 }, 1000, 100).top, 8);
  // A wider laid-out toolbar still ends inside the view.
  assert.equal(placeToolbar({ x: 1800, y: 100, w: 200, h: 100 }, W, H, 600).left, 1312);
});

test("popover direction flips at toolbar top 150", () => {
  assert.equal(popoverDirection(149), "down");
  assert.equal(popoverDirection(150), "up");
  assert.equal(popoverDirection(8), "down");
});

test("text size bar placement", () => {
  assert.deepEqual(placeTextSizeBar(100, 200, 24, 1920), { left: 100, top: 154 });
  assert.deepEqual(placeTextSizeBar(1900, 50, 24, 1920), { left: 1710, top: 50 + 24 * 1.3 + 14 });
  assert.deepEqual(placeTextSizeBar(2, 200, 24, 1920), { left: 8, top: 154 });
});

test("pixelation grid", () => {
  const cases = [
    [280, 140, { block: 10, cols: 28, rows: 14 }],
    [70, 40, { block: 6, cols: 12, rows: 7 }],
    [3, 3, { block: 6, cols: 1, rows: 1 }],
    [1400, 21, { block: 6, cols: 233, rows: 4 }],
  ];
  for (const [sw, sh, expected] of cases) assert.deepEqual(pixelGrid(sw, sh), expected, `${sw}x${sh}`);
});

test("export size rounding", () => {
  const cases = [
    [{ x: 0, y: 0, w: 100.4, h: 50 }, 2, { width: 201, height: 100 }],
    [{ x: 0, y: 0, w: 0, h: 50 }, 1, { width: 1, height: 50 }],
    [{ x: 10, y: 10, w: -20.25, h: -10 }, 2, { width: 41, height: 20 }],
    [{ x: 0, y: 0, w: 99.75, h: 0.2 }, 1, { width: 100, height: 1 }],
  ];
  for (const [sel, scale, expected] of cases) assert.deepEqual(exportSize(sel, scale), expected, JSON.stringify(sel));
});

test("selection move clamps to the view and keeps the size", () => {
  const start = { x: 100, y: 100, w: 200, h: 100 };
  const cases = [
    [[150, 150, 170, 160], { x: 120, y: 110, w: 200, h: 100 }],
    [[150, 150, -500, -500], { x: 0, y: 0, w: 200, h: 100 }],
    [[150, 150, 5000, 5000], { x: 800, y: 500, w: 200, h: 100 }],
  ];
  for (const [[mx, my, px, py], expected] of cases) assert.deepEqual(moveSelection(start, mx, my, px, py, 1000, 600), expected);
});

test("resize by handle, flipping across the opposite edge", () => {
  const start = { x: 100, y: 100, w: 200, h: 100 };
  const cases = [
    ["se", 300, 200, 350, 260, { x: 100, y: 100, w: 250, h: 160 }],
    ["se", 300, 200, 50, 40, { x: 50, y: 40, w: 50, h: 60 }],
    ["nw", 100, 100, 120, 90, { x: 120, y: 90, w: 180, h: 110 }],
    ["n", 200, 100, 999, 250, { x: 100, y: 200, w: 200, h: 50 }],
    ["w", 100, 150, 400, 0, { x: 300, y: 100, w: 100, h: 100 }],
    ["e", 300, 150, 100, 150, { x: 100, y: 100, w: 0, h: 100 }],
    ["s", 200, 200, 200, -2000, { x: 100, y: -2000, w: 200, h: 2100 }],
  ];
  for (const [handle, mx, my, px, py, expected] of cases) {
    assert.deepEqual(resizeSelection(handle, start, mx, my, px, py), expected, `${handle} to ${px},${py}`);
  }
});

test("the dim pieces cover everything outside the selection exactly once", () => {
  const W = 12, H = 8;
  // Where each corner's piece lies on the screen, from its size.
  const place = {
    topLeft: ([w, h]) => [0, 0, w, h],
    topRight: ([w, h]) => [W - w, 0, W, h],
    bottomRight: ([w, h]) => [W - w, H - h, W, H],
    bottomLeft: ([w, h]) => [0, H - h, w, H],
  };
  const selections = [
    null,
    { x: 3, y: 2, w: 5, h: 4 },
    { x: 0, y: 0, w: 4, h: 3 },
    { x: 7, y: 5, w: 5, h: 3 },
    { x: 0, y: 3, w: 12, h: 2 },
    { x: 0, y: 0, w: 12, h: 8 },
    { x: 6, y: 4, w: 0, h: 0 },
  ];
  for (const sel of selections) {
    const coverage = Array.from({ length: H }, () => new Array(W).fill(0));
    for (const [corner, size] of Object.entries(dimPieceSizes(sel, W, H))) {
      const [left, top, right, bottom] = place[corner](size);
      for (let y = top; y < bottom; y++) for (let x = left; x < right; x++) coverage[y][x]++;
    }
    const expected = coverage.map((row, y) => row.map((_, x) => (sel && contains(sel, x + 0.5, y + 0.5) ? 0 : 1)));
    assert.deepEqual(coverage, expected, JSON.stringify(sel));
  }
});

test("selection size threshold and inside test", () => {
  assert.equal(isTooSmall({ x: 5, y: 5, w: 0, h: 0 }), true);
  assert.equal(isTooSmall({ x: 5, y: 5, w: 3, h: 100 }), true);
  assert.equal(isTooSmall({ x: 5, y: 5, w: -4, h: -4 }), false);
  assert.equal(contains({ x: 10, y: 10, w: 10, h: 10 }, 20, 20), true);
  assert.equal(contains({ x: 10, y: 10, w: 10, h: 10 }, 20.5, 20), false);
});

test("coordinate and size labels", () => {
  assert.deepEqual(coordinateLabel(640, 360, 1280, 720, 2), { left: 654, top: 376, text: "1280, 720" });
  assert.deepEqual(coordinateLabel(1275, 715, 1280, 720, 1), { left: 1160, top: 680, text: "1275, 715" });
  assert.equal(coordinateLabel(0.25, 0.75, 100, 100, 2).text, "1, 2");
  assert.deepEqual(sizeLabel({ x: 10, y: 50, w: 100, h: 50 }, 1280, 2), { left: 10, top: 20, text: "200 × 100" });
  assert.deepEqual(sizeLabel({ x: 1250, y: 34, w: 10, h: 10 }, 1280, 1), { left: 1170, top: 42, text: "10 × 10" });
});

test("undo and redo rules", () => {
  let h = history.EMPTY_HISTORY;
  for (const n of [1, 2, 3]) h = history.commit(h, { n });
  h = history.undo(history.undo(h));
  assert.deepEqual(h, { annotations: [{ n: 1 }], redo: [{ n: 3 }, { n: 2 }] });
  const redone = history.redo(h);
  assert.deepEqual(redone, { annotations: [{ n: 1 }, { n: 2 }], redo: [{ n: 3 }] });
  h = history.commit(h, { n: 4 });
  assert.deepEqual(h, { annotations: [{ n: 1 }, { n: 4 }], redo: [] });
  assert.deepEqual(history.redo(h), h);
  assert.deepEqual(history.undo(history.EMPTY_HISTORY), history.EMPTY_HISTORY);
});

test("overlay key rules", () => {
  const selected = { editorOpen: false, editorFocused: false, phase: "selected" };
  const idle = { ...selected, phase: "idle" };
  const typing = { editorOpen: true, editorFocused: true, phase: "selected" };
  const cases = [
    [press("Escape"), idle, { action: "cancel", prevent: true }],
    [press("Escape"), typing, { action: "commitEditing", prevent: true }],
    [press("z", { ctrlKey: true }), typing, null],
    [press("z", { ctrlKey: true }), idle, { action: "undo", prevent: true }],
    [press("Z", { ctrlKey: true, shiftKey: true }), selected, { action: "redo", prevent: true }],
    [press("y", { metaKey: true }), selected, { action: "redo", prevent: true }],
    [press("C", { ctrlKey: true, shiftKey: true }), selected, { action: "copy", prevent: true }],
    [press("Enter", { altKey: true }), selected, { action: "copy", prevent: true }],
    [press("Enter"), idle, null],
    // During the drag that makes the selection: the page runs it when the drag ends.
    [press("Enter"), { ...selected, phase: "selecting" }, { action: "copy", prevent: true }],
    [press("s", { ctrlKey: true }), { ...selected, phase: "selecting" }, { action: "save", prevent: true }],
    [press("s", { ctrlKey: true }), idle, null],
    [press("S", { ctrlKey: true }), selected, { action: "save", prevent: true }],
    [press("c"), selected, null],
    // Non-Latin layouts: the physical key stands for the letter.
    [press("я", { code: "KeyZ", ctrlKey: true }), selected, { action: "undo", prevent: true }],
    [press("Я", { code: "KeyZ", ctrlKey: true, shiftKey: true }), selected, { action: "redo", prevent: true }],
    [press("ν", { code: "KeyY", ctrlKey: true }), selected, { action: "redo", prevent: true }],
    [press("ב", { code: "KeyC", ctrlKey: true }), selected, { action: "copy", prevent: true }],
    [press("س", { code: "KeyS", metaKey: true }), selected, { action: "save", prevent: true }],
    [press("ы", { code: "KeyS" }), selected, null],
    // A Latin layout keeps its own letters: AZERTY's W key types Z.
    [press("w", { code: "KeyZ", ctrlKey: true }), selected, null],
    [press("z", { code: "KeyW", ctrlKey: true }), selected, { action: "undo", prevent: true }],
    // A held key: the cycle-ending keys act on the first press only, undo repeats.
    [press("Enter", { repeat: true }), selected, { action: null, prevent: true }],
    [press("c", { ctrlKey: true, repeat: true }), selected, { action: null, prevent: true }],
    [press("s", { ctrlKey: true, repeat: true }), selected, { action: null, prevent: true }],
    [press("Escape", { repeat: true }), idle, { action: null, prevent: true }],
    [press("Escape", { repeat: true }), typing, { action: null, prevent: true }],
    [press("z", { ctrlKey: true, repeat: true }), selected, { action: "undo", prevent: true }],
  ];
  for (const [event, context, expected] of cases) {
    assert.deepEqual(overlayKeyAction(event, context), expected, `${event.key} ${JSON.stringify(context)}`);
  }
});

test("annotation start, update and survival at release", () => {
  const style = { color: "#FF453A", strokeWidth: 5 };
  const drag = (tool, ...points) => {
    let record = startAnnotation(tool, ...points[0], style);
    for (const point of points.slice(1)) record = updateAnnotation(record, ...point);
    return record;
  };
  const cases = [
    ["rect", [[10, 10], [12, 70]], true],
    ["rect", [[10, 10], [12, 12]], false],
    ["ellipse", [[10, 10], [8, 7.5]], false],
    ["blur", [[10, 10], [11.5, 14]], true],
    ["arrow", [[10, 10], [40, 40], [10, 10]], false],
    ["arrow", [[10, 10], [11, 10]], true],
    ["pen", [[10, 10]], true],
  ];
  for (const [tool, points, survives] of cases) {
    assert.equal(finishAnnotation(drag(tool, ...points)), survives, `${tool} ${JSON.stringify(points)}`);
  }
  assert.deepEqual(drag("rect", [10, 10], [5, 30]), { kind: "rect", x: 10, y: 10, w: -5, h: 20, color: "#FF453A", width: 5 });
  assert.deepEqual(drag("pen", [1, 1], [2, 2], [2, 2]).points, [[1, 1], [2, 2], [2, 2]]);
  assert.deepEqual(drag("blur", [3, 4], [9, 9]), { kind: "blur", x: 3, y: 4, w: 6, h: 5 });
  assert.equal(startAnnotation("move", 1, 1, style), null);
  assert.equal(startAnnotation("text", 1, 1, style), null);
});

test("arrow head geometry", () => {
  const { shaftEnd, head } = arrowGeometry({ x1: 0, y1: 0, x2: 100, y2: 0, width: 4 });
  assert.deepEqual(shaftEnd.map((v) => +v.toFixed(6)), [87.4, 0]); // L = 18
  assert.deepEqual(head[0], [100, 0]);
  assert.ok(Math.abs(head[1][0] - (100 - Math.cos(Math.PI / 7) * 18)) < 1e-9);
  // A short arrow keeps the full-size head; its shaft ends behind the tail.
  const short = arrowGeometry({ x1: 0, y1: 0, x2: 5, y2: 0, width: 1 });
  assert.ok(short.shaftEnd[0] < 0);
});

test("text record from the editor", () => {
  assert.equal(textFromEditor({ x: 1, y: 2, value: "  \n\t " }, "#FFFFFF", 24), null);
  assert.deepEqual(textFromEditor({ x: 1, y: 2, value: " a\nb " }, "#FFFFFF", 30),
    { kind: "text", x: 1, y: 2, text: " a\nb ", color: "#FFFFFF", size: 30 });
});
