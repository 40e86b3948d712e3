// Helpers for the browser tests: the site's server and Debian's chromium,
// headless with WebGL 2 on SwiftShader, driven over the DevTools protocol.
"use strict";
const { spawn } = require("child_process");
const path = require("path");
const puppeteer = require("puppeteer-core");

const ROOT = path.resolve(__dirname, "../..");

// Starts web/serve.py on a free port; resolves to { url, stop }.
function serve(site) {
  return new Promise((resolve, reject) => {
    const p = spawn(process.env.PYTHON || "/usr/bin/python3", [path.join(ROOT, "web/serve.py"), site, "0"], { stdio: ["ignore", "pipe", "inherit"] });
    p.on("error", reject);
    // The server goes with the test, however the test ends.
    process.on("exit", () => p.kill());
    p.stdout.once("data", (d) => resolve({ url: d.toString().trim(), stop: () => p.kill() }));
  });
}

async function launch(extraArgs = []) {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
           "--autoplay-policy=no-user-gesture-required", ...extraArgs],
    userDataDir: process.env.VT_CHROME_PROFILE,
  });
}

// Waits until the page's game has shown scene (Module.vtScene).
async function waitForScene(page, scene, timeoutMs = 60000) {
  await page.waitForFunction((s) => typeof Module !== "undefined" && Module.vtScene === s, { timeout: timeoutMs, polling: 100 }, scene);
}

module.exports = { ROOT, serve, launch, waitForScene };
