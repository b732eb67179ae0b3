// What the web tests share: where the build is, the page's scripts loaded as the page
// loads them, the module and its table of statuses, a static server for build/web on 127.0.0.1, and a headless Chromium found on
// PATH (or in VELBROOK_CHROMIUM).
import { execFileSync } from "node:child_process";
import { createReadStream, existsSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import vm from "node:vm";

export { PAGE_SCRIPTS, WORKER_SCRIPTS } from "../scripts.mjs";

export const root = resolve(fileURLToPath(import.meta.url), "../../..");
export const build = resolve(root, process.env.BUILD || "build");
export const site = join(build, "web");

// Scripts of web/page, run one after another on one `self`, as the page and its worker run
// them (each adds to self.Velbrook), and in this realm, so that their arrays and objects
// are node's own; returns self.Velbrook.
export function pageScripts(...names) {
  const self = {};
  for (const name of names) {
    const file = join(root, "web/page", name);
    const script = `(function (self) {${readFileSync(file, "utf8")}\n})`;
    vm.runInThisContext(script, { filename: file })(self);
  }
  return self.Velbrook;
}

// The module build/web/velbrook.js, instantiated.
export async function velbrook() {
  return (await import(pathToFileURL(join(site, "velbrook.js")).href)).default();
}

// The core's wording of a status, found by its name in the module's table.
export function statusCause(m, name) {
  for (let code = 0; code < m.status_count; code++) {
    if (m.status_name(code) === name) return m.status_cause(code);
  }
  throw new Error(`no status ${name}`);
}

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8", ".csv": "text/csv", ".png": "image/png",
};

// Serves a folder on 127.0.0.1 at a free port, as any static host would.
export async function serve(folder = site) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
    let file = join(folder, path);
    if (!file.startsWith(folder)) {
      response.writeHead(403).end();
      return;
    }
    if (existsSync(file) && statSync(file).isDirectory()) file = join(file, "index.html");
    if (!existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "content-type": TYPES[extname(file)] || "application/octet-stream" });
    createReadStream(file).pipe(response);
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((done) => server.close(done)),
  };
}

// The Chromium to drive: VELBROOK_CHROMIUM, or the first of the usual names on PATH.
export function chromiumPath() {
  if (process.env.VELBROOK_CHROMIUM) return process.env.VELBROOK_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {
      // not this one
    }
  }
  return null;
}

// A headless Chromium with a fresh profile and the background services off (a closed
// network refuses their connections). Chromium's sandbox cannot start as root, so it is
// turned off only then.
export async function launch() {
  const { chromium } = await import("playwright-core");
  const profile = mkdtempSync(join(tmpdir(), "velbrook-chromium-"));
  const asRoot = process.getuid?.() === 0;
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    chromiumSandbox: !asRoot,
    acceptDownloads: true,
    viewport: { width: 1100, height: 900 },
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
  return {
    context,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
