// Debian's Chromium driven by playwright-core from ui/node_modules.
import { createRequire } from "node:module";
import { mkdtemp, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { UI_DIR } from "./fake-host.mjs";

const { chromium } = createRequire(path.join(UI_DIR, "package.json"))("playwright-core");

export async function launchBrowser() {
  const userDataDir = await mkdtemp(path.join(os.tmpdir(), "quorvelle-ui-"));
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: [
      "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
    ],
  });
  return {
    context,
    async close() {
      await context.close();
      await rm(userDataDir, { recursive: true, force: true });
    },
  };
}

// A new page that fails the test on any script error or CSP violation.
export async function openPage(context, url, { width = 1000, height = 700 } = {}) {
  const page = await context.newPage();
  await page.setViewportSize({ width, height });
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  page.errors = errors;
  await page.goto(url, { waitUntil: "domcontentloaded" });
  return page;
}
