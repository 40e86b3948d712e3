// Figures of the browser build (bench/results/web.md): Debian's chromium
// headless, WebGL 2 on SwiftShader, 1280x720, the site served from 127.0.0.1.
//   - bytes over the wire on a first visit (a fresh profile), compressed;
//   - navigation to the boot screen's first frame, and to the menu;
//   - CPU per frame in Level1 as seeker: the game's own work (engine frame,
//     mean) and every chromium process's, by process and thread, against
//     the desktop build on one-thread llvmpipe in the same run;
//   - the same with SwiftShader kept to one worker thread, as llvmpipe is,
//     and an empty WebGL page presenting at 60 fps (chromium's own cost of
//     showing a canvas that changes every frame);
//   - the tab's memory: the wasm heap and the page's JS heap.
// Usage: node bench/web_bench.js SITE_DIR NATIVE_EXE
"use strict";
const { execFileSync, spawn } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const b = require("../web/test/browser.js");

const site = path.resolve(process.argv[2] || "build/web");
const native = process.argv[3];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const TICK = 100;  // USER_HZ
const MEASURE_MS = 10000;

function statFields(file) {
  const stat = fs.readFileSync(file, "utf8");
  return { name: stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")")), f: stat.slice(stat.lastIndexOf(")") + 2).split(" ") };
}
const cpuOf = (f) => (Number(f[11]) + Number(f[12])) / TICK;

// CPU seconds of a process and all its descendants (the browser's renderer,
// GPU and utility processes), from /proc, by group: the GPU process's
// SwiftShader workers (its threads named Thread<N>), the rest of the GPU
// process, the renderer's main thread (the game, WebGL's calls), the rest
// of the renderer, and everything else.
function treeCpu(root) {
  const kids = {};
  for (const d of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const parent = statFields(`/proc/${d}/stat`).f[1];
      (kids[parent] = kids[parent] || []).push(d);
    } catch (e) {}
  }
  const groups = { total: 0 };
  const add = (g, v) => { groups[g] = (groups[g] || 0) + v; groups.total += v; };
  const walk = (pid) => {
    try {
      const type = (fs.readFileSync(`/proc/${pid}/cmdline`, "utf8").match(/--type=([a-z-]+)/) || [0, "browser"])[1];
      for (const t of fs.readdirSync(`/proc/${pid}/task`)) {
        const { name, f } = statFields(`/proc/${pid}/task/${t}/stat`);
        if (type === "gpu-process") add(/^Thread<\d+>$/.test(name) ? "swiftshaderWorkers" : "gpuOther", cpuOf(f));
        else if (type === "renderer") add(t === String(pid) ? "rendererMain" : "rendererOther", cpuOf(f));
        else add("other", cpuOf(f));
      }
    } catch (e) {}
    for (const c of kids[pid] || []) walk(c);
  };
  walk(String(root));
  return groups;
}

// Counts the page's animation frames while the browser's CPU is sampled.
async function cpuPerFrame(browser, page) {
  await page.evaluate(() => {
    window.vtFrames = 0;
    const count = () => { window.vtFrames++; requestAnimationFrame(count); };
    requestAnimationFrame(count);
  });
  const c0 = treeCpu(browser.process().pid);
  const f0 = await page.evaluate(() => window.vtFrames);
  const t0 = Date.now();
  await sleep(MEASURE_MS);
  const c1 = treeCpu(browser.process().pid);
  const f1 = await page.evaluate(() => window.vtFrames);
  const frames = Math.max(1, f1 - f0);
  const out = { fps: Math.round((frames * 10000) / (Date.now() - t0)) / 10, frames };
  for (const k of Object.keys(c1)) out[k + "Ms"] = Math.round(((c1[k] - (c0[k] || 0)) * 1e5) / frames) / 100;
  return out;
}

// A page that clears its full-window WebGL 2 canvas to a new colour every
// animation frame and draws nothing else.
async function emptyWebGlPage(browser) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  await page.goto("about:blank");
  await page.evaluate(() => {
    document.body.style.margin = "0";
    const c = document.createElement("canvas");
    c.width = innerWidth * devicePixelRatio;
    c.height = innerHeight * devicePixelRatio;
    c.style.cssText = "position:fixed;inset:0;width:100vw;height:100vh";
    document.body.appendChild(c);
    const gl = c.getContext("webgl2", { alpha: false, antialias: false, depth: true, stencil: true });
    let n = 0;
    const frame = () => {
      gl.clearColor((++n % 60) / 60, 0.4, 0.6, 1);
      gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT | gl.STENCIL_BUFFER_BIT);
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
  await sleep(2000);
  const out = await cpuPerFrame(browser, page);
  await page.close();
  return out;
}

async function level1(browser, url, out) {
  const level = await browser.newPage();
  await level.setViewport({ width: 1280, height: 720 });
  await level.goto(url + "?seed=7&scene=Level1&role=seeker");
  await b.waitForScene(level, "Level1", 60000);
  await sleep(3000);
  await level.evaluate(() => Module._vt_web_frame_ms(1));
  const cpu = await cpuPerFrame(browser, level);
  cpu.gameFrameMs = Math.round((await level.evaluate(() => Module._vt_web_frame_ms(0))) * 100) / 100;
  cpu.webgl = await level.evaluate(() => {
    const a = GLctx.getContextAttributes();
    const dbg = GLctx.getExtension("WEBGL_debug_renderer_info");
    return { renderer: dbg ? GLctx.getParameter(dbg.UNMASKED_RENDERER_WEBGL) : "?", canvas: [GLctx.canvas.width, GLctx.canvas.height],
             antialias: a.antialias, alpha: a.alpha, depth: a.depth, stencil: a.stencil, preserveDrawingBuffer: a.preserveDrawingBuffer };
  });
  if (out) {
    const cdp = await level.target().createCDPSession();
    await cdp.send("Performance.enable");
    const m = Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map((x) => [x.name, x.value]));
    out.wasmHeapMb = (await level.evaluate(() => wasmMemory.buffer.byteLength)) / 1048576;
    out.jsHeapMb = m.JSHeapUsedSize / 1048576;
  }
  await level.close();
  return cpu;
}

// SwiftShader sizes its worker pool by the machine's cores (they spin a
// while for work after every burst) and takes a thread count only from a
// SwiftShader.ini in chromium's own directory. For the like-for-like
// figure against one-thread llvmpipe, a copy of Debian's chromium made of
// hard links (no bytes copied) with that file, kept in the web cache and
// remade when the package changes. Null where the cache is on another
// file system than /usr.
function oneThreadChromium() {
  const src = "/usr/lib/chromium";
  const cache = process.env.VT_WEB_CACHE || path.join(process.env.XDG_CACHE_HOME || path.join(os.homedir(), ".cache"), "vantoro-web");
  const dir = path.join(cache, "chromium-swiftshader-1");
  const exe = path.join(dir, "chromium");
  // Started through Debian's own launcher script, pointed at the copy, so
  // both browsers run with the same flags (/etc/chromium.d).
  const launcher = path.join(dir, "launcher.sh");
  try {
    if (!fs.existsSync(exe) || fs.statSync(exe).ino !== fs.statSync(path.join(src, "chromium")).ino) {
      fs.rmSync(dir, { recursive: true, force: true });
      fs.mkdirSync(cache, { recursive: true });
      execFileSync("cp", ["-al", src, dir], { stdio: "ignore" });
      fs.writeFileSync(path.join(dir, "SwiftShader.ini"), "[Processor]\nThreadCount=1\n");
    }
    const script = fs.readFileSync("/usr/bin/chromium", "utf8");
    if (!/^LIBDIR=.*$/m.test(script)) throw new Error("unknown launcher");
    fs.writeFileSync(launcher, script.replace(/^LIBDIR=.*$/m, `LIBDIR=${dir}`), { mode: 0o755 });
    return launcher;
  } catch (e) {
    fs.rmSync(dir, { recursive: true, force: true });
    return null;
  }
}

async function browserRun(executable, server, out) {
  const saved = process.env.CHROMIUM;
  if (executable) process.env.CHROMIUM = executable;
  process.env.VT_CHROME_PROFILE = fs.mkdtempSync(path.join(os.tmpdir(), "vantoro-bench-"));
  const browser = await b.launch();
  if (saved === undefined) delete process.env.CHROMIUM;
  else process.env.CHROMIUM = saved;
  try {
    return { level1: await level1(browser, server.url, out), emptyPage: await emptyWebGlPage(browser) };
  } finally {
    await browser.close();
  }
}

// The desktop build's CPU: its own median frame (the process's CPU from the
// frame's start to the end of its swap), and over a window of the run the
// whole process's CPU (every thread, the time between frames too) and the
// X server's (Xvfb copies llvmpipe's frame to its screen), per frame.
async function desktop(exe) {
  const env = { ...process.env, LIBGL_ALWAYS_SOFTWARE: "1", LP_NUM_THREADS: "1", GALLIUM_DRIVER: "llvmpipe" };
  const display = (process.env.DISPLAY || "").match(/:(\d+)/);
  let xPid = null;
  try { xPid = display && fs.readFileSync(`/tmp/.X${display[1]}-lock`, "utf8").trim(); } catch (e) {}
  const xCpu = () => { try { return cpuOf(statFields(`/proc/${xPid}/stat`).f); } catch (e) { return NaN; } };
  const child = spawn(exe, ["--scene", "Level1", "--role", "seeker", "--seed", "7", "--seconds", "16", "--window", "1280x720",
                            "--data-dir", fs.mkdtempSync(path.join(os.tmpdir(), "vt-"))], { env, stdio: ["ignore", "pipe", "ignore"] });
  let text = "";
  child.stdout.on("data", (d) => { text += d; });
  const done = new Promise((r) => child.on("exit", r));
  const sample = () => ({ t: Date.now(), game: cpuOf(statFields(`/proc/${child.pid}/stat`).f), x: xCpu() });
  await sleep(4000);
  const s0 = sample();
  await sleep(MEASURE_MS);
  const s1 = sample();
  await done;
  const j = JSON.parse(text.trim().split("\n").pop());
  const frames = ((s1.t - s0.t) / 1000) * (j.frames / j.sim_seconds);
  const perFrame = (v) => Math.round((v * 1e5) / frames) / 100;
  return { cpuMedianMs: j.cpu_ms.median, wallMedianMs: j.wall_ms.median, fps: Math.round((j.frames / j.sim_seconds) * 10) / 10,
           processMs: perFrame(s1.game - s0.game), xServerMs: perFrame(s1.x - s0.x) };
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
  } finally {
    await browser.close();
  }
  try {
    out.swiftshaderAllCores = await browserRun(null, server, out);
    const one = oneThreadChromium();
    if (one) out.swiftshaderOneThread = await browserRun(one, server, null);
  } finally {
    server.stop();
  }
  if (native) out.desktop = await desktop(native);
  // Browser against desktop: every chromium process against the game's
  // process and the X server that shows its frames; and against the
  // desktop's median frame, as the first figures were given.
  const d = out.desktop;
  if (d) {
    const whole = d.processMs + (Number.isFinite(d.xServerMs) ? d.xServerMs : 0);
    const ratio = (r, to) => r && Math.round((r.level1.totalMs / to) * 10) / 10;
    out.ratio = {
      allCores: ratio(out.swiftshaderAllCores, whole), oneThread: ratio(out.swiftshaderOneThread, whole),
      allCoresToMedianFrame: ratio(out.swiftshaderAllCores, d.cpuMedianMs), oneThreadToMedianFrame: ratio(out.swiftshaderOneThread, d.cpuMedianMs),
    };
  }
  console.log(JSON.stringify(out, null, 1));
})().catch((e) => { console.error(e); process.exit(1); });
