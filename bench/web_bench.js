// Figures of the browser build (scripts/web.sh --bench writes them to
// bench/results/web.md): Debian's chromium headless, WebGL 2 on SwiftShader,
// 1280x720, the site served from 127.0.0.1.
//   - bytes over the wire on a first visit (a fresh profile), compressed;
//   - navigation to the boot screen's first frame, and to the menu;
//   - the game's work per frame in Level1 as seeker (engine frame, mean),
//     against the desktop build on one-thread llvmpipe in the same run;
//   - the tab's memory: the wasm heap and the page's JS heap.
// Usage: node bench/web_bench.js SITE_DIR NATIVE_EXE
"use strict";
const { execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const b = require("../web/test/browser.js");

const site = path.resolve(process.argv[2] || "build/web");
const native = process.argv[3];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// CPU seconds of a process and all its descendants (the browser's
// renderer, GPU and utility processes), from /proc.
function treeCpuSeconds(root) {
  const tick = 100;  // USER_HZ
  const kids = {};
  let total = 0;
  for (const d of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, "utf8");
      const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      (kids[f[1]] = kids[f[1]] || []).push([Number(d), (Number(f[11]) + Number(f[12])) / tick]);
    } catch (e) {}
  }
  const walk = (pid) => { for (const [c, cpu] of kids[pid] || []) { total += cpu; walk(c); } };
  walk(root);
  try {
    const stat = fs.readFileSync(`/proc/${root}/stat`, "utf8");
    const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    total += (Number(f[11]) + Number(f[12])) / tick;
  } catch (e) {}
  return total;
}

(async () => {
  const server = await b.serve(site);
  process.env.VT_CHROME_PROFILE = fs.mkdtempSync(path.join(os.tmpdir(), "vantoro-bench-"));
  const browser = await b.launch();
  const out = {};
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    const cdp = await page.target().createCDPSession();
    await cdp.send("Network.enable");
    await cdp.send("Performance.enable");
    let bytes = 0;
    cdp.on("Network.loadingFinished", (e) => { bytes += e.encodedDataLength; });
    await page.goto(server.url + "?seed=7");
    await b.waitForScene(page, "Main", 60000);
    await sleep(3000);  // the service worker's own fetches of the site
    // What the page fetched, as the wire carried it (gzip where taken);
    // the service worker's own copies for offline play come from the
    // same responses.
    out.firstVisitBytes = await page.evaluate(() =>
      performance.getEntriesByType("navigation").concat(performance.getEntriesByType("resource"))
        .reduce((sum, e) => sum + (e.transferSize || 0), 0));
    out.networkBytes = bytes;
    const ev = await page.evaluate(() => Module.vtEvents);
    out.firstFrameMs = ev.find((e) => e[0] === "first-frame")[1];
    out.menuMs = ev.find((e) => e[0] === "scene:Main")[1];
    await page.close();

    const level = await browser.newPage();
    await level.setViewport({ width: 1280, height: 720 });
    await level.goto(server.url + "?seed=7&scene=Level1&role=seeker");
    await b.waitForScene(level, "Level1", 60000);
    await sleep(3000);
    await level.evaluate(() => {
      Module._vt_web_frame_ms(1);
      window.vtFrames = 0;
      const count = () => { window.vtFrames++; requestAnimationFrame(count); };
      requestAnimationFrame(count);
    });
    const t0 = Date.now();
    const cpu0 = treeCpuSeconds(browser.process().pid);
    await sleep(10000);
    const cpu1 = treeCpuSeconds(browser.process().pid);
    out.levelFrameMs = await level.evaluate(() => Module._vt_web_frame_ms(0));
    out.levelFrames = await level.evaluate(() => window.vtFrames);
    out.browserCpuPerFrameMs = ((cpu1 - cpu0) * 1000) / Math.max(1, out.levelFrames);
    const cdp2 = await level.target().createCDPSession();
    await cdp2.send("Performance.enable");
    const m = Object.fromEntries((await cdp2.send("Performance.getMetrics")).metrics.map((x) => [x.name, x.value]));
    out.wasmHeapMb = (await level.evaluate(() => wasmMemory.buffer.byteLength)) / 1048576;
    out.jsHeapMb = m.JSHeapUsedSize / 1048576;
    out.levelSeconds = (Date.now() - t0) / 1000;
  } finally {
    await browser.close();
    server.stop();
  }
  if (native) {
    const env = { ...process.env, LIBGL_ALWAYS_SOFTWARE: "1", LP_NUM_THREADS: "1", GALLIUM_DRIVER: "llvmpipe" };
    const line = execFileSync(native, ["--scene", "Level1", "--role", "seeker", "--seed", "7", "--seconds", "13",
                                       "--window", "1280x720", "--data-dir", fs.mkdtempSync(path.join(os.tmpdir(), "vt-"))],
                              { env, encoding: "utf8" }).trim().split("\n").pop();
    const j = JSON.parse(line);
    out.nativeCpuMedianMs = j.cpu_ms.median;
    out.nativeWallMedianMs = j.wall_ms.median;
  }
  console.log(JSON.stringify(out));
})().catch((e) => { console.error(e); process.exit(1); });
