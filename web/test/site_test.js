// The site in Debian's chromium, headless (WebGL 2 on SwiftShader), driven
// through the DevTools protocol as a phone's player would drive it: touch
// only. Usage: node web/test/site_test.js SITE_DIR [SHOTS_DIR]
//
// One browser profile for the whole run, so the reload finds what the
// first visit stored. Screenshots go to SHOTS_DIR (default
// build/web-test) for a person to look at.
"use strict";
const assert = require("assert");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { PNG } = require("pngjs");
const b = require("./browser.js");

const site = path.resolve(process.argv[2] || "build/web");
const shots = path.resolve(process.argv[3] || path.join(b.ROOT, "build/web-test"));
fs.mkdirSync(shots, { recursive: true });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const W = 1280, H = 720;

function pixels(buffer) { return PNG.sync.read(buffer); }
function at(png, x, y) {
  const i = (png.width * Math.round(y) + Math.round(x)) * 4;
  return [png.data[i], png.data[i + 1], png.data[i + 2]];
}
// How many distinct colours (to 4 bits a channel) a picture has: a blank or
// half-drawn frame has a handful.
function colourCount(png) {
  const seen = new Set();
  for (let i = 0; i < png.data.length; i += 4 * 7)
    seen.add(((png.data[i] >> 4) << 8) | ((png.data[i + 1] >> 4) << 4) | (png.data[i + 2] >> 4));
  return seen.size;
}
const reddish = ([r, g, bl]) => r > 150 && r > g + 60 && r > bl + 60;
const bluish = ([r, g, bl]) => bl > 150 && bl > r + 60;
const yellowish = ([r, g, bl]) => r > 180 && g > 140 && bl < 120;
const whitish = ([r, g, bl]) => r > 215 && g > 215 && bl > 215;

async function shot(page, name) {
  const buf = await page.screenshot({ path: path.join(shots, name + ".png") });
  return pixels(buf);
}
async function pref(page, key) {
  return page.evaluate((k) => Module.ccall("vt_web_pref", "string", ["string"], [k]), key);
}
async function scene(page) { return page.evaluate(() => Module.vtScene); }
async function drag(page, x0, y0, dx, dy, steps = 20) {
  await page.touchscreen.touchStart(x0, y0);
  for (let k = 1; k <= steps; k++) {
    await page.touchscreen.touchMove(x0 + (dx * k) / steps, y0 + (dy * k) / steps);
    await sleep(40);
  }
  await page.touchscreen.touchEnd();
}

const checks = [];
async function check(name, fn) {
  const started = Date.now();
  try {
    await fn();
    checks.push([name, true]);
    console.log(`  ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    checks.push([name, false]);
    console.log(`  FAIL ${name}: ${e.message}`);
  }
}

(async () => {
  const server = await b.serve(site);
  process.env.VT_CHROME_PROFILE = fs.mkdtempSync(path.join(os.tmpdir(), "vantoro-chrome-"));
  const browser = await b.launch();
  const errors = [];
  const open = async (query = "", viewport = { width: W, height: H }) => {
    const page = await browser.newPage();
    page.on("pageerror", (e) => errors.push(e.message));
    await page.setViewport({ ...viewport, hasTouch: true });
    await page.goto(server.url + query);
    return page;
  };
  try {
    const page = await open("?seed=7");

    await check("the menu comes up with the title and the role buttons", async () => {
      await b.waitForScene(page, "Main", 60000);
      await sleep(1200);  // the menu's entrance tweens
      const png = await shot(page, "menu");
      assert.ok(colourCount(png) > 40, "the menu looks blank");
      assert.ok(yellowish(at(png, 190, 78)) || yellowish(at(png, 300, 78)), "no title at the top left");
      assert.ok(reddish(at(png, 1130, 262)), "no red seek button");
      assert.ok(bluish(at(png, 1130, 381)), "no blue hide button");
      assert.strictEqual(await page.evaluate(() => self.crossOriginIsolated), true);
    });

    await check("a name typed through the page's text field is stored", async () => {
      await page.touchscreen.tap(250, 167);
      await page.waitForFunction(() => Module.vtTextActive === true, { timeout: 5000 });
      await page.keyboard.type("Tester");
      await page.keyboard.press("Enter");
      await sleep(500);
      await page.touchscreen.tap(640, 650);  // off the field
      await sleep(500);
      assert.strictEqual(await pref(page, "playerName"), "Tester");
      await shot(page, "menu-named");
    });

    await check("the shop's row follows a finger", async () => {
      await page.touchscreen.tap(1127, 647);  // SHOP
      await sleep(2000);
      const before = await shot(page, "shop");
      await drag(page, 1100, 270, -500, 0);
      await sleep(1500);
      const after = await shot(page, "shop-dragged");
      const moved = [[620, 240], [787, 240], [953, 240], [1120, 240]]
        .filter(([x, y]) => at(before, x, y).join() !== at(after, x, y).join()).length;
      assert.ok(moved >= 2, "the row did not move under the finger");
      await page.touchscreen.tap(574, 660);  // BACK
      await page.waitForFunction(() => Module.vtScene === "Main", { timeout: 10000 });
      await sleep(1500);
    });

    let coinsBefore = 0;
    await check("touch plays a match as seeker through to the result and its collect", async () => {
      coinsBefore = Number(await pref(page, "money")) || 0;
      await page.touchscreen.tap(1000, 262);  // SEEK
      await sleep(1500);
      await page.touchscreen.tap(640, 494);  // "NO,THANKS" to the buff offer
      await page.waitForFunction(() => /^Level/.test(Module.vtScene || ""), { timeout: 20000, polling: 100 });
      await sleep(2500);
      for (let i = 0; i < 4; i++) {
        await drag(page, 640, 500, i % 2 ? -220 : 220, -120);
        await sleep(800);
      }
      await shot(page, "match");
      // The match runs its clock out; then the result panel's button
      // collects and goes back to the menu.
      let panel = null;
      const deadline = Date.now() + 120000;
      while (Date.now() < deadline && /^Level/.test(await scene(page))) {
        const png = await shot(page, "result");
        if (whitish(at(png, 640, 420)) && whitish(at(png, 330, 420))) panel = png;
        if (panel) break;
        await sleep(1000);
      }
      assert.ok(panel, "no result panel within two minutes");
      await sleep(1500);  // the panel's own entrance
      await shot(page, "result");
      // The collect (or decline) button shares the bottom row with the
      // panel's advert offer, on its right; the back button that follows a
      // collect stands in the row's middle.
      for (let i = 0; i < 10 && /^Level/.test(await scene(page)); i++) {
        await page.touchscreen.tap(i % 2 ? 640 : 807, 613);
        await sleep(1500);
      }
      assert.strictEqual(await scene(page), "Main", "collect did not lead back to the menu");
      await sleep(1000);
      await shot(page, "menu-after");
    });

    let coins = 0;
    await check("the coins and the name are there after a reload", async () => {
      // A match in real time may be lost (no coins paid); whatever the
      // balance is, the reload must find it.
      coins = Number(await pref(page, "money")) || 0;
      console.log(`       coins ${coinsBefore} -> ${coins}`);
      // Written to IndexedDB before the next frame; the reload is at once.
      await page.waitForFunction(() => (Module.vtSynced | 0) > 0, { timeout: 5000 });
      await page.reload();
      await b.waitForScene(page, "Main", 60000);
      assert.strictEqual(Number(await pref(page, "money")), coins);
      assert.strictEqual(await pref(page, "playerName"), "Tester");
      await sleep(1200);
      await shot(page, "menu-reloaded");
    });

    await check("a second visit plays without a network (the service worker's copy)", async () => {
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000 });
      const cached = await page.evaluate(async () => (await caches.keys()).length);
      assert.ok(cached > 0, "the service worker kept nothing");
      await page.setOfflineMode(true);
      try {
        await page.reload();
        await b.waitForScene(page, "Main", 60000);
        assert.strictEqual(await page.evaluate(() => self.crossOriginIsolated), true);
        assert.strictEqual(await pref(page, "playerName"), "Tester");
      } finally {
        await page.setOfflineMode(false);
      }
    });

    await check("a second tab reads the store and does not write it", async () => {
      const second = await open("?seed=8");
      await b.waitForScene(second, "Main", 60000);
      assert.strictEqual(await second.evaluate(() => Module.vtStoreMode), 1);
      assert.strictEqual(Number(await pref(second, "money")), coins);
      await second.close();
    });

    await check("an input method's composition shows in the name field and its commit is the name", async () => {
      const p = await open("?lang=zh");  // a second tab: its store is not kept
      await b.waitForScene(p, "Main", 60000);
      await sleep(1200);
      await p.touchscreen.tap(250, 167);
      await p.waitForFunction(() => Module.vtTextActive === true, { timeout: 5000 });
      const cdp = await p.target().createCDPSession();
      await cdp.send("Input.imeSetComposition", { text: "ni", selectionStart: 2, selectionEnd: 2 });
      await sleep(200);
      await cdp.send("Input.imeSetComposition", { text: "你", selectionStart: 1, selectionEnd: 1 });
      await sleep(500);
      await p.screenshot({ path: path.join(shots, "name-composing-zh.png") });
      assert.strictEqual(await pref(p, "playerName"), "Tester", "a composition is not yet the name");
      await cdp.send("Input.insertText", { text: "你好" });
      await p.keyboard.press("Enter");
      await sleep(500);
      assert.strictEqual(await pref(p, "playerName"), "Tester你好", "the commit goes after the name there");
      await p.close();
    });

    await check("a browser that refuses storage plays in memory, with a note", async () => {
      const p = await browser.newPage();
      p.on("pageerror", (e) => errors.push(e.message));
      await p.evaluateOnNewDocument(() => Object.defineProperty(window, "indexedDB", { value: undefined }));
      await p.setViewport({ width: W, height: H, hasTouch: true });
      await p.goto(server.url);
      await b.waitForScene(p, "Main", 60000);
      assert.strictEqual(await p.evaluate(() => Module.vtStoreMode), 2);
      const noteText = await p.evaluate(() => document.getElementById("note").textContent);
      assert.ok(/settings last for this visit only/.test(noteText), `note: ${noteText}`);
      await p.screenshot({ path: path.join(shots, "menu-no-storage.png") });
      await p.close();
    });

    await check("a portrait phone gets the turn card in the game's language", async () => {
      for (const [lang, word] of [["en", "Turn"], ["zh", "手机"], ["ar", "هاتفك"], ["hi", "फ़ोन"]]) {
        const p = await open(`?lang=${lang}`, { width: 720, height: 1280, isMobile: true });
        await b.waitForScene(p, "Main", 60000);
        await sleep(1200);
        const card = await p.evaluate(() => {
          const t = document.getElementById("turn");
          return { shown: getComputedStyle(t).display !== "none", text: t.textContent };
        });
        await p.screenshot({ path: path.join(shots, `portrait-${lang}.png`) });
        assert.ok(card.shown, `no card for ${lang}`);
        assert.ok(card.text.includes(word), `card for ${lang} says ${card.text}`);
        await p.close();
      }
    });

    await check("a phone's screen is drawn at its pixel ratio", async () => {
      const p = await open("", { width: 640, height: 360, deviceScaleFactor: 2, isMobile: true });
      await b.waitForScene(p, "Main", 60000);
      await sleep(1200);
      const size = await p.evaluate(() => [Module.canvas.width, Module.canvas.height, Module.canvas.clientWidth]);
      await p.screenshot({ path: path.join(shots, "menu-dpr2.png") });
      assert.deepStrictEqual(size, [1280, 720, 640]);
      await p.close();
    });

    await check("the menu in every language", async () => {
      for (const lang of ["zh", "ar", "hi"]) {
        const p = await open(`?lang=${lang}`);
        await b.waitForScene(p, "Main", 60000);
        await sleep(1200);
        const png = await shot(p, `menu-${lang}`);
        assert.ok(colourCount(png) > 40, `the ${lang} menu looks blank`);
        await p.close();
      }
    });

    assert.deepStrictEqual(errors, [], "errors on the page");
  } catch (e) {
    checks.push(["the run", false]);
    console.log("  FAIL " + e.message);
  } finally {
    await browser.close();
    server.stop();
  }
  const failed = checks.filter(([, ok]) => !ok).length;
  console.log(`site: ${checks.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})();
