// A stand-in for the desktop host: serves ui/ the way the real host serves
// quorvelle://app/, answers /ipc/<command> like it and records every call.
import http from "node:http";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const UI_DIR = fileURLToPath(new URL("../../../ui/", import.meta.url));

const CSP = [
  "default-src 'self'",
  "script-src 'self'",
  "style-src 'self' 'unsafe-inline'",
  "img-src 'self' data: blob:",
  "font-src 'self' data:",
  "connect-src 'self'",
].join("; ");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".woff2": "font/woff2",
};

function filePath(urlPath) {
  const fonts = urlPath.match(/^\/fonts\/([a-z-]+)\/([\w.-]+\.woff2)$/);
  if (fonts) return path.join(UI_DIR, "node_modules/@fontsource-variable", fonts[1], "files", fonts[2]);
  const resolved = path.join(UI_DIR, path.normalize(urlPath));
  return resolved.startsWith(UI_DIR) && !resolved.includes("node_modules") ? resolved : null;
}

// A command's arguments as the host reads them: copy_pixels sends the image as
// bytes (width, height: 32-bit little-endian; then RGBA), the rest send JSON.
function commandArguments(command, body) {
  if (command === "copy_pixels") {
    return { width: body.readUInt32LE(0), height: body.readUInt32LE(4), pixels: body.subarray(8) };
  }
  const text = body.toString("utf8");
  return text ? JSON.parse(text) : {};
}

// handlers: command name → (args) => value | {bytes} | {error}. Unlisted
// commands reply null.
export async function startFakeHost(handlers = {}) {
  const calls = [];
  const waiters = new Set();
  const host = {
    calls,
    handlers: { get_platform: () => "win32", ...handlers },
    commands: () => calls.map((call) => call.command),
    clear: () => calls.splice(0),
    // Resolves once a call matching the predicate has been recorded.
    waitFor(predicate, timeoutMs = 10000) {
      const found = calls.find(predicate);
      if (found) return Promise.resolve(found);
      return new Promise((resolve, reject) => {
        const waiter = { predicate, resolve };
        waiters.add(waiter);
        setTimeout(() => {
          waiters.delete(waiter);
          reject(new Error(`no matching call; calls: ${host.commands().join(", ")}`));
        }, timeoutMs);
      });
    },
    waitForCommand(command, timeoutMs) {
      return host.waitFor((call) => call.command === command, timeoutMs);
    },
  };

  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url, "http://host");
    if (url.pathname.startsWith("/ipc/")) {
      const chunks = [];
      for await (const chunk of req) chunks.push(chunk);
      const command = url.pathname.slice(5);
      const call = { command, args: commandArguments(command, Buffer.concat(chunks)) };
      calls.push(call);
      for (const waiter of [...waiters]) {
        if (waiter.predicate(call)) { waiters.delete(waiter); waiter.resolve(call); }
      }
      const handler = host.handlers[command];
      const reply = handler ? await handler(call.args) : null;
      if (reply && reply.bytes) {
        res.writeHead(200, { "Content-Type": "application/octet-stream" });
        res.end(Buffer.from(reply.bytes.buffer, reply.bytes.byteOffset, reply.bytes.byteLength));
      } else if (reply && reply.error) {
        res.writeHead(400, { "Content-Type": "text/plain; charset=utf-8" });
        res.end(reply.error);
      } else {
        res.writeHead(200, { "Content-Type": "application/json" });
        res.end(JSON.stringify(reply ?? null));
      }
      return;
    }
    if (url.pathname === "/blank.html") {
      // An empty page of the same origin, for tests that import page modules.
      res.writeHead(200, { "Content-Type": "text/html; charset=utf-8", "Content-Security-Policy": CSP });
      res.end("<!doctype html><title>blank</title>");
      return;
    }
    if (url.pathname === "/favicon.ico") {
      res.writeHead(204);
      res.end();
      return;
    }
    const file = filePath(url.pathname);
    try {
      if (!file) throw new Error("outside");
      const data = await readFile(file);
      res.writeHead(200, { "Content-Type": TYPES[path.extname(file)] ?? "application/octet-stream", "Content-Security-Policy": CSP });
      res.end(data);
    } catch {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("not found");
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  host.origin = `http://127.0.0.1:${server.address().port}`;
  host.close = () => new Promise((resolve) => { server.closeAllConnections(); server.close(resolve); });
  return host;
}
