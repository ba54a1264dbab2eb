// The main window page in headless Chromium against the fake host.
import { test, before, after, afterEach } from "node:test";
import assert from "node:assert/strict";
import { startFakeHost } from "./support/fake-host.mjs";
import { launchBrowser, openPage } from "./support/browser.mjs";

let host, browser, page;
let settings;
let hotkeyReply;

before(async () => {
  host = await startFakeHost({
    get_settings: () => settings,
    set_hotkey: ({ accelerator }) => hotkeyReply(accelerator),
  });
  browser = await launchBrowser();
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

async function openMain({ platform = "win32", stored = { hotkey: "CommandOrControl+Shift+P", launchAtLogin: false, startHidden: true } } = {}) {
  host.clear();
  host.handlers.get_platform = () => platform;
  settings = stored;
  hotkeyReply = (accelerator) => ({ ok: true, hotkey: accelerator });
  page = await openPage(browser.context, `${host.origin}/main/index.html`, { width: 400, height: 560 });
  await host.waitForCommand("get_settings");
  await page.waitForSelector(".titlebar");
  return page;
}

const texts = (selector) => page.$$eval(selector, (els) => els.map((el) => el.textContent));
const openSettings = async () => {
  await page.click(".tb-view");
  await page.waitForSelector(".settings:not([hidden])");
};
const commandsAfter = (command) => host.commands().slice(host.commands().indexOf(command));

test("home view: title, key caps, tips and the title bar buttons", async () => {
  await openMain();
  assert.equal(await page.title(), "Quorvelle Print");
  assert.deepEqual(host.commands().slice(0, 2), ["get_platform", "get_settings"]);
  await page.waitForSelector(".capture-cap");
  assert.deepEqual(await texts(".capture-cap"), ["Ctrl", "Shift", "P"]);
  assert.deepEqual(await texts(".tip-title"), ["Atalho global", "Selecione e anote", "Ctrl+C copia, Ctrl+S salva"]);
  assert.equal(await page.getAttribute(".logo", "alt"), "Quorvelle Print");
  assert.equal(await page.$eval(".logo", (img) => img.naturalWidth), 637);
  assert.notEqual(await page.getAttribute(".titlebar", "data-drag-region"), null);
  assert.equal(await page.$$eval(".titlebar button", (bs) => bs.every((b) => b.hasAttribute("data-no-drag"))), true);
  assert.deepEqual(await page.$$eval(".titlebar button", (bs) => bs.map((b) => b.title)), ["Configurações", "Minimizar", "Fechar para a bandeja"]);
  for (const [button, command] of [[".capture-btn", "start_capture"], [".tb-minimize", "minimize_window"], [".tb-close", "hide_window"]]) {
    await page.click(button);
    await host.waitForCommand(command);
  }
  assert.deepEqual(commandsAfter("start_capture"), ["start_capture", "minimize_window", "hide_window"]);
});

test("without settings the capture button has no caps and settings stay empty", async () => {
  host.handlers.get_settings = () => ({ error: "indisponível" });
  try {
    await openMain();
    assert.equal(await page.isVisible(".capture-btn"), true);
    assert.equal(await page.isVisible(".capture-caps"), false);
    await page.click(".tb-view");
    assert.equal(await page.isVisible(".settings"), false);
    assert.equal(await page.getAttribute(".tb-view", "title"), "Voltar");
    // The refused request is the only thing the console reports.
    assert.ok(page.errors.every((e) => e.includes("status of 400")), page.errors.join("\n"));
    page.errors.length = 0;
  } finally {
    host.handlers.get_settings = () => settings;
  }
});

test("without a shortcut in force a Linux desktop is told to bind the capture command", async (t) => {
  const bind = ["Sem atalho global", "Associe quorvelle-print --capture a uma tecla nas configurações de teclado do sistema."];
  const usual = ["Atalho global", "Funciona em qualquer lugar, mesmo com o app fechado na bandeja."];
  for (const [platform, hotkey, shown] of [["linux", "", bind], ["linux", "PrintScreen", usual], ["win32", "", usual]]) {
    await t.test(`${platform} ${hotkey || "none"}`, async () => {
      await openMain({ platform, stored: { hotkey, launchAtLogin: false, startHidden: true } });
      await page.waitForFunction((title) => document.querySelector(".tip-title").textContent === title, shown[0]);
      assert.deepEqual([(await texts(".tip-title"))[0], (await texts(".tip-text"))[0]], shown);
      await page.close();
      page = null;
    });
  }
});

test("launch row title follows the platform", async (t) => {
  for (const [platform, title] of [["linux", "Iniciar com o sistema"], ["win32", "Iniciar com o Windows"]]) {
    await t.test(platform, async () => {
      await openMain({ platform });
      await openSettings();
      assert.equal((await texts(".row-title"))[1], title);
      await page.close();
      page = null;
    });
  }
});

test("recorder: pause, rejected keys, set, then resume; caps follow the reply", async () => {
  await openMain();
  await openSettings();
  await page.click(".recorder");
  await host.waitForCommand("pause_hotkey");
  assert.equal(await page.textContent(".recorder"), "Pressione as teclas…");
  assert.equal(await page.isVisible(".note"), true);
  await page.keyboard.press("p");
  await page.keyboard.press("Shift+!");
  await page.keyboard.down("Control");
  await page.keyboard.down("Alt");
  assert.equal(await page.textContent(".recorder"), "Pressione as teclas…");
  await page.keyboard.press("F7");
  await page.keyboard.up("Alt");
  await page.keyboard.up("Control");
  await host.waitForCommand("resume_hotkey");
  assert.deepEqual(commandsAfter("pause_hotkey"), ["pause_hotkey", "set_hotkey", "resume_hotkey"]);
  assert.deepEqual(host.calls.find((c) => c.command === "set_hotkey").args, { accelerator: "Ctrl+Alt+F7" });
  await page.waitForFunction(() => document.querySelector(".recorder").textContent === "CtrlAltF7");
  await page.click(".tb-view");
  assert.deepEqual(await texts(".capture-cap"), ["Ctrl", "Alt", "F7"]);
});

test("recorder: a refused shortcut shows the error; Esc keeps it; a success clears it", async () => {
  await openMain();
  await openSettings();
  hotkeyReply = () => ({ ok: false, hotkey: "PrintScreen" });
  await page.click(".recorder");
  await page.keyboard.press("Control+Shift+K");
  await page.waitForSelector(".error:not([hidden])");
  assert.equal(await page.textContent(".error"), "Não deu para registrar esse atalho — pode estar em uso por outro app.");
  assert.equal(await page.textContent(".recorder"), "PrtScn");

  host.clear();
  await page.click(".recorder");
  assert.equal(await page.isVisible(".error"), false, "a click on the recorder clears the error");
  await host.waitForCommand("pause_hotkey");
  await page.keyboard.press("Escape");
  await host.waitForCommand("resume_hotkey");
  assert.deepEqual(host.commands(), ["pause_hotkey", "resume_hotkey"]);
  assert.equal(await page.textContent(".recorder"), "PrtScn");

  hotkeyReply = (accelerator) => ({ ok: true, hotkey: accelerator });
  await page.click(".recorder");
  await page.keyboard.press("Shift+Space");
  await page.waitForFunction(() => document.querySelector(".recorder").textContent === "ShiftSpace");
  assert.equal(await page.isVisible(".error"), false);
  assert.equal(await page.textContent(".recorder"), "ShiftSpace", "the Space release does not restart recording");
});

test("recorder: PrintScreen counts on release; leaving the view resumes", async () => {
  await openMain();
  await openSettings();
  await page.click(".recorder");
  await page.evaluate(() => window.dispatchEvent(new KeyboardEvent("keyup", { key: "PrintScreen", bubbles: true, cancelable: true })));
  await host.waitForCommand("resume_hotkey");
  assert.deepEqual(host.calls.find((c) => c.command === "set_hotkey").args, { accelerator: "PrintScreen" });

  host.clear();
  await page.click(".recorder");
  await host.waitForCommand("pause_hotkey");
  await page.click(".tb-view");
  await host.waitForCommand("resume_hotkey");
  assert.deepEqual(host.commands(), ["pause_hotkey", "resume_hotkey"]);
});

test("launch switches send both values and the start-in-tray row follows launch", async () => {
  await openMain({ stored: { hotkey: "", launchAtLogin: false, startHidden: true } });
  await openSettings();
  assert.equal(await page.textContent(".recorder"), "Definir");
  const launchCalls = () => host.calls.filter((c) => c.command === "set_launch").map((c) => c.args);
  const dimmed = () => page.$eval(".row--dependent", (row) => row.classList.contains("row--disabled"));

  assert.equal(await dimmed(), true);
  await page.click('[data-setting="startHidden"]', { force: true });
  await page.click('[data-setting="launchAtLogin"]');
  assert.equal(await dimmed(), false);
  await host.waitFor(() => launchCalls().length === 1);
  await page.click('[data-setting="startHidden"]');
  await host.waitFor(() => launchCalls().length === 2);
  await page.click('[data-setting="launchAtLogin"]');
  await host.waitFor(() => launchCalls().length === 3);
  assert.deepEqual(launchCalls(), [
    { launchAtLogin: true, startHidden: true },
    { launchAtLogin: true, startHidden: false },
    { launchAtLogin: false, startHidden: false },
  ]);
  assert.equal(await dimmed(), true);
  assert.equal(await page.getAttribute('[data-setting="startHidden"]', "aria-checked"), "false");
});
