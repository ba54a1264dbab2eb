// The main window page: title bar, home view with the capture button and
// tips, settings view with the shortcut recorder and the launch switches.
import { buildBridge } from "../shared/bridge.js";
import { el } from "../shared/dom.js";
import { icon } from "../shared/icons.js";
import { acceleratorFromKey, keyCaps, launchRowTitle, launchAfterToggle } from "./accelerator.js";

const bridge = await buildBridge();
const MODIFIER = "Ctrl";
const ERROR_TEXT = "Não deu para registrar esse atalho — pode estar em uso por outro app.";

const state = { view: "home", settings: null, recording: false, error: null };

function capsInto(container, caps, capClass) {
  container.replaceChildren(...caps.map((cap) => el("span", capClass, cap)));
}

// ---- title bar ----
function titleButton(className, onClick) {
  const btn = el("button", `tb ${className}`);
  btn.type = "button";
  btn.dataset.noDrag = "";
  btn.addEventListener("click", onClick);
  return btn;
}

const viewButton = titleButton("tb-view", () => {
  stopRecording();
  state.view = state.view === "home" ? "settings" : "home";
  render();
});
const minimizeButton = titleButton("tb-minimize", () => bridge.minimizeWindow());
minimizeButton.title = "Minimizar";
minimizeButton.append(icon("minus", 15));
const closeButton = titleButton("tb-close", () => bridge.hideWindow());
closeButton.title = "Fechar para a bandeja";
closeButton.append(icon("cross", 15));
const titlebar = el("header", "titlebar", el("div", "titlebar-fill"), viewButton, minimizeButton, closeButton);
titlebar.dataset.dragRegion = "";

// ---- home view ----
const logo = el("img", "logo");
logo.src = "../assets/logo.png";
logo.alt = "Quorvelle Print";
logo.draggable = false;
const captureCaps = el("span", "capture-caps");
const captureButton = el("button", "capture-btn", icon("camera", 18), el("span", "capture-label", "Capturar tela"), captureCaps);
captureButton.type = "button";
captureButton.addEventListener("click", () => bridge.startCapture());
const hero = el("section", "hero", logo, el("p", "tagline", "Capture, anote e mande. Bonito de qualquer ângulo."), captureButton);

function tip(iconName, title, text) {
  return el("div", "tip",
    el("div", "tip-icon", icon(iconName, 15)),
    el("div", "tip-body", el("div", "tip-title", title), el("div", "tip-text", text)));
}
// Where no program may take a key for itself (a Wayland session), or every
// shortcut was taken, the first tip tells how to bind the capture command.
const SHORTCUT_TIP = ["Atalho global", "Funciona em qualquer lugar, mesmo com o app fechado na bandeja."];
const BIND_COMMAND_TIP = ["Sem atalho global", "Associe quorvelle-print --capture a uma tecla nas configurações de teclado do sistema."];
const shortcutTip = tip("keyboard", ...SHORTCUT_TIP);
const tips = el("section", "tips",
  shortcutTip,
  tip("pointer-click", "Selecione e anote", "Setas, formas, texto, caneta e censura direto na captura."),
  tip("copy", `${MODIFIER}+C copia, ${MODIFIER}+S salva`, `${MODIFIER}+Z desfaz e Esc cancela a qualquer momento.`));

// ---- settings view ----
function row(title, text, control) {
  return el("div", "row", el("div", "row-body", el("div", "row-title", title), el("div", "row-text", text)), control);
}

function toggle(onClick) {
  const sw = el("button", "switch", el("span", "switch-knob"));
  sw.type = "button";
  sw.setAttribute("role", "switch");
  sw.addEventListener("click", onClick);
  return sw;
}

const recorderButton = el("button", "recorder");
recorderButton.type = "button";
recorderButton.addEventListener("click", () => {
  state.error = null;
  if (state.recording) stopRecording();
  else startRecording();
  render();
});
const note = el("p", "note", "Esc cancela. Use uma tecla com Ctrl/Alt/Shift, ou PrtScn/F1–F12 sozinhas.");
const errorText = el("p", "error");
const launchSwitch = toggle(() => changeLaunch("launchAtLogin"));
launchSwitch.dataset.setting = "launchAtLogin";
const hiddenSwitch = toggle(() => {
  if (state.settings.launchAtLogin) changeLaunch("startHidden");
});
hiddenSwitch.dataset.setting = "startHidden";
const launchRow = row(launchRowTitle(bridge.platform), "Abre o Quorvelle Print automaticamente ao ligar o computador.", launchSwitch);
const hiddenRow = row("Começar na bandeja", "Ao iniciar com o sistema, fica minimizado sem abrir esta janela.", hiddenSwitch);
hiddenRow.classList.add("row--dependent");
const settingsView = el("section", "settings",
  el("h1", "settings-heading", "Configurações"),
  row("Atalho de captura", "Atalho global para iniciar uma captura.", recorderButton),
  note, errorText, launchRow, hiddenRow);

const card = el("main", "home", titlebar, hero, tips, settingsView);
document.body.append(card);

// ---- behaviour ----
function changeLaunch(which) {
  state.settings = { ...state.settings, ...launchAfterToggle(state.settings, which) };
  bridge.setLaunch(state.settings.launchAtLogin, state.settings.startHidden).catch(() => {});
  render();
}

function startRecording() {
  state.recording = true;
  // Unfocused, the button cannot be clicked again by the Space or Enter
  // that the recorder takes.
  recorderButton.blur();
  bridge.pauseHotkey();
  window.addEventListener("keydown", onRecorderKey, true);
  window.addEventListener("keyup", onRecorderKey, true);
}

// Ends recording; `after` (a pending setHotkey) reaches the host before the resume.
function stopRecording(after) {
  if (!state.recording) return;
  state.recording = false;
  window.removeEventListener("keydown", onRecorderKey, true);
  window.removeEventListener("keyup", onRecorderKey, true);
  if (after) after.finally(() => bridge.resumeHotkey()).catch(() => {});
  else bridge.resumeHotkey();
}

function onRecorderKey(event) {
  if (event.type === "keyup" && event.key !== "PrintScreen") return;
  event.preventDefault();
  event.stopImmediatePropagation();
  if (event.key === "Escape") {
    stopRecording();
    render();
    return;
  }
  const accelerator = acceleratorFromKey(event);
  if (!accelerator) return;
  const reply = bridge.setHotkey(accelerator);
  stopRecording(reply);
  render();
  reply.then(({ ok, hotkey }) => {
    state.settings = { ...state.settings, hotkey };
    state.error = ok ? null : ERROR_TEXT;
    render();
  }).catch(() => {});
}

window.addEventListener("pagehide", () => stopRecording());
// A window hidden to the tray (or by a capture) cannot show the recording, and
// the capture shortcut would stay paused until the window came back.
document.addEventListener("visibilitychange", () => {
  if (!document.hidden || !state.recording) return;
  stopRecording();
  render();
});

function render() {
  const home = state.view === "home";
  viewButton.replaceChildren(icon(home ? "gear" : "arrow-left", 15));
  viewButton.title = home ? "Configurações" : "Voltar";
  hero.hidden = !home;
  tips.hidden = !home;

  const caps = keyCaps(state.settings?.hotkey);
  capsInto(captureCaps, caps, "capture-cap");
  captureCaps.hidden = caps.length === 0;
  const [tipTitle, tipText] = state.settings && caps.length === 0 && bridge.platform === "linux" ? BIND_COMMAND_TIP : SHORTCUT_TIP;
  shortcutTip.querySelector(".tip-title").textContent = tipTitle;
  shortcutTip.querySelector(".tip-text").textContent = tipText;

  settingsView.hidden = home || !state.settings;
  if (!state.settings) return;
  recorderButton.classList.toggle("recorder--recording", state.recording);
  if (state.recording) recorderButton.replaceChildren("Pressione as teclas…");
  else if (caps.length === 0) recorderButton.replaceChildren("Definir");
  else capsInto(recorderButton, caps, "recorder-cap");
  note.hidden = !state.recording;
  errorText.hidden = !state.error;
  errorText.textContent = state.error ?? "";
  launchSwitch.setAttribute("aria-checked", String(state.settings.launchAtLogin));
  hiddenSwitch.setAttribute("aria-checked", String(state.settings.startHidden));
  hiddenRow.classList.toggle("row--disabled", !state.settings.launchAtLogin);
  hiddenSwitch.disabled = !state.settings.launchAtLogin;
}

render();
bridge.getSettings().then((settings) => {
  state.settings = settings;
  render();
}).catch(() => {});
