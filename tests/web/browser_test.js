// The web build in headless Chromium (Debian's), driven by puppeteer-core.
//
//   node tests/web/browser_test.js SITE_DIR OUT_DIR          the smoke run (CI): the page loads,
//       the home scene draws (not blank, the home's colours), a touch tap is one tap, and a tap on
//       start goes through the loading scene into Stage1
//   node tests/web/browser_test.js SITE_DIR OUT_DIR --full   also plays Stage1 to its success
//       page (the in-game autoplayer, ?autoplay=1), reloads the page and checks that the record
//       came back from IndexedDB; screenshots of the home scene, Stage1 and its success page at
//       1080x2340 DPR 3 and 750x1334
//
// The site is served from 127.0.0.1 by this script. Screenshots and a figures file go to OUT_DIR.
// Ends with "N passed, N failed" and exits non-zero when a check failed.
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");
const puppeteer = require("puppeteer-core");

const [siteDir, outDir] = process.argv.slice(2, 4);
const full = process.argv.includes("--full");
// --notice PORT: a notice server on loopback; the page, served from another port, asks it through
// CORS and must get its reply.
const noticeAt = process.argv.indexOf("--notice");
const noticePort = noticeAt > 0 ? Number(process.argv[noticeAt + 1]) : 0;
if (!siteDir || !outDir) {
  console.error("usage: browser_test.js SITE_DIR OUT_DIR [--full]");
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                ".data": "application/octet-stream", ".png": "image/png",
                ".webmanifest": "application/manifest+json" };
function serve(dir) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    const name = path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, "");
    const file = path.join(dir, name === "/" ? "index.html" : name);
    if (!file.startsWith(path.resolve(dir)) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream",
                         "Cache-Control": "no-cache" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

let passed = 0, failed = 0;
const figures = {};
function check(ok, what, detail) {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? "ok" : "FAILED"}: ${what}${detail ? " (" + detail + ")" : ""}`);
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function launch(profile) {
  fs.rmSync(profile, { recursive: true, force: true });
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    userDataDir: profile,
    protocolTimeout: 240000,
    args: ["--no-sandbox", "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
           "--disable-dev-shm-usage"],
  });
}

// Colour figures of a screenshot, computed in a page of its own: distinct colours (16 levels a
// channel), the share of the commonest, and the mean colour of each named box (fractions of the
// picture: [x0, y0, x1, y1]).
async function analyse(browser, png, boxes) {
  const page = await browser.newPage();
  await page.setContent("<canvas id=c></canvas>");
  const out = await page.evaluate(async (b64, boxes) => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const c = document.getElementById("c");
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const counts = new Map();
    for (let i = 0; i < d.length; i += 16) {
      const k = (d[i] >> 4) << 8 | (d[i + 1] >> 4) << 4 | (d[i + 2] >> 4);
      counts.set(k, (counts.get(k) || 0) + 1);
    }
    const top = Math.max(...counts.values());
    const means = {};
    for (const [name, [x0, y0, x1, y1]] of Object.entries(boxes)) {
      const m = [0, 0, 0];
      let n = 0;
      for (let y = Math.floor(y0 * c.height); y < y1 * c.height; y++)
        for (let x = Math.floor(x0 * c.width); x < x1 * c.width; x++) {
          const i = (y * c.width + x) * 4;
          m[0] += d[i]; m[1] += d[i + 1]; m[2] += d[i + 2]; n++;
        }
      means[name] = m.map((v) => Math.round(v / Math.max(1, n)));
    }
    return { colours: counts.size, commonest: top / (d.length / 16), means, width: c.width, height: c.height };
  }, png.toString("base64"), boxes);
  await page.close();
  return out;
}

async function shot(page, name) {
  const png = await page.screenshot({ path: path.join(outDir, name) });
  return Buffer.from(png);
}

// The home scene's look: the orange start button low in the middle, the night-blue ground at the
// left edge, the carousel's arrows.
const homeBoxes = { start: [0.40, 0.82, 0.60, 0.86], ground: [0.0, 0.30, 0.04, 0.45],
                    card: [0.26, 0.40, 0.74, 0.64] };
function looksLikeHome(a) {
  const [r, g, b] = a.means.start, [gr, gg, gb] = a.means.ground;
  return a.colours > 200 && a.commonest < 0.6 && r > 200 && g > 110 && g < 210 && b < 110 &&
         gb >= gr && gr + gg + gb < 300;
}

// The success page shows for under a second before the autoplayer goes home. The page watches the
// game's log (its stderr, printed to the console) for the run's record and a moment later holds the
// game's animation frames (emscripten's own pause cannot resume a loop with an argument), so the
// page can be drawn at each size one frame at a time (bcStep), then let go (bcRelease).
function holdOnSuccess() {
  window.bcHeld = false;
  const raf = window.requestAnimationFrame.bind(window);
  let queued = [];
  window.requestAnimationFrame = (cb) => raf((t) => (window.bcHeld ? queued.push(cb) : cb(t)));
  window.bcStep = () => new Promise((resolve) => {
    const due = queued;
    queued = [];
    raf((t) => {
      due.forEach((cb) => cb(t));
      raf(() => raf(resolve));
    });
  });
  window.bcRelease = () => {
    window.bcHeld = false;
    const due = queued;
    queued = [];
    due.forEach((cb) => raf(cb));
  };
  for (const name of ["log", "warn", "error", "info"]) {
    const original = console[name].bind(console);
    console[name] = (...args) => {
      if (/replay: a new best run of Stage1/.test(String(args[0])))
        setTimeout(() => { window.bcHeld = true; }, 300);
      original(...args);
    };
  }
}

async function openGame(browser, url, width, height, scale, onSuccessHold) {
  const page = await browser.newPage();
  if (onSuccessHold) await page.evaluateOnNewDocument(holdOnSuccess);
  const errors = [], notices = [];
  page.on("response", (r) => {
    if (noticePort && r.url().includes(`:${noticePort}/pms2/`)) notices.push(r.status());
  });
  page.on("pageerror", (e) => errors.push(e.message));
  // A fetch the network refuses is the game's to handle (no notice server here); anything else
  // the page logs as an error is one.
  const netErrors = [];
  page.on("console", (m) => {
    if (m.type() === "error" && !m.text().startsWith("Failed to load resource")) errors.push(m.text());
    if (/\[error\].*NetManager/.test(m.text())) netErrors.push(m.text());  // the game's own log line
  });
  await page.setViewport({ width, height, deviceScaleFactor: scale || 1, isMobile: true, hasTouch: true });
  const opened = Date.now();
  await page.goto(url);
  await page.waitForFunction("window.bcScene === 'MainPage'", { timeout: 120000 });
  const homeMs = Date.now() - opened;
  // The cover's "点击开始": the first gesture, which starts the audio.
  await page.touchscreen.tap(width / 2, height / 2);
  await page.waitForFunction("document.getElementById('cover').style.display === 'none'");
  await sleep(1500);
  return { page, errors, homeMs, notices, netErrors };
}

// Frame time over a few seconds, from the page's own animation frames.
async function frameTime(page, ms) {
  return page.evaluate((ms) => new Promise((resolve) => {
    const times = [];
    const step = (t) => {
      times.push(t);
      if (t - times[0] < ms) requestAnimationFrame(step);
      else resolve((times[times.length - 1] - times[0]) / (times.length - 1));
    };
    requestAnimationFrame(step);
  }), ms);
}

async function main() {
  const server = await serve(path.resolve(siteDir));
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch(path.join(outDir, "profile"));
  try {
    const query = noticePort ? `?notice=${noticePort}` : "";
    const { page, errors, homeMs, notices, netErrors } = await openGame(browser, base + query, 540, 960);
    figures.homeSceneMs = homeMs;
    figures.pageReadyMs = await page.evaluate("window.bcReadyMs");
    const home = await analyse(browser, await shot(page, "home-540x960.png"), homeBoxes);
    check(looksLikeHome(home), "the home scene draws with its colours", JSON.stringify(home.means) +
          ` ${home.colours} colours`);
    figures.homeFrameMs = await frameTime(page, 3000);

    // A touch tap on the carousel's right arrow moves one stage on; the left arrow by mouse moves
    // one back. A tap that also arrived as a mouse click would move two, and the way back would
    // not end on the first stage's card again.
    const card = async (name) => (await analyse(browser, await shot(page, name), homeBoxes)).means.card;
    const first = await card("carousel-0.png");
    await page.touchscreen.tap(508, 500);
    await sleep(1500);
    const second = await card("carousel-1.png");
    await page.mouse.click(32, 500);
    await sleep(1500);
    const back = await card("carousel-2.png");
    const same = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 4);
    check(!same(first, second) && same(first, back), "a touch tap is one tap",
          `cards ${first} -> ${second} -> ${back}`);

    // The start button: through the loading scene into Stage1.
    await page.touchscreen.tap(270, 805);
    await page.waitForFunction("window.bcScenes.includes('Stage1')", { timeout: 120000 })
      .catch(() => {});
    const scenes = await page.evaluate("window.bcScenes.join(' ')");
    check(/MainPage Loading Stage1/.test(scenes), "start goes through Loading into Stage1", scenes);
    await sleep(3000);
    const stage = await analyse(browser, await shot(page, "stage1-540x960.png"), homeBoxes);
    check(stage.colours > 100 && !looksLikeHome(stage), "Stage1 draws", `${stage.colours} colours`);
    figures.stageFrameMs = await frameTime(page, 3000);
    check(errors.length === 0, "no page errors", errors.slice(0, 3).join(" | "));
    if (noticePort) {
      // A reply the browser's CORS check blocked would be an error above and no log line here.
      check(notices.includes(200) && netErrors.length === 0,
            "the notice server answers the page through CORS",
            `statuses ${notices.join(",")} ${netErrors.slice(0, 1).join("")}`);
    }
    await page.close();

    if (full) await fullRun(browser, base);
  } finally {
    await browser.close();
    server.close();
  }
  fs.writeFileSync(path.join(outDir, "figures.json"), JSON.stringify(figures, null, 2) + "\n");
  console.log("figures:", JSON.stringify(figures));
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed ? 1 : 0;
}

// The record the store holds for Stage1, read from the saved file in the page's file system.
async function stageRecord(page) {
  return page.evaluate(() => {
    const bytes = FS.readFile("/save/prefs.db");
    let text = "";
    for (const b of bytes) text += String.fromCharCode(b);
    const m = /Stage1text(-?\d+#-?\d+#-?\d+)/.exec(text);
    return m ? m[1] : null;
  });
}

async function fullRun(browser, base) {
  const { page } = await openGame(browser, base + "?autoplay=1", 540, 960, 1, true);
  const before = await stageRecord(page);
  await page.waitForFunction("window.bcScenes.includes('Stage1')", { timeout: 120000 });
  // A screenshot every ten seconds of the run, then the success page at each size while the loop
  // is held.
  let n = 0;
  const deadline = Date.now() + 240000;
  while (Date.now() < deadline && !(await page.evaluate("window.bcHeld"))) {
    if (n++ % 10 === 0) await shot(page, `run-${String(n).padStart(3, "0")}.png`);
    await sleep(1000);
  }
  if (check(await page.evaluate("window.bcHeld"), "the run reaches its success page")) {
    await shot(page, "success-540x960.png");
    for (const [w, h, s] of [[360, 780, 3], [750, 1334, 1], [540, 960, 1]]) {
      await page.setViewport({ width: w, height: h, deviceScaleFactor: s, isMobile: true, hasTouch: true });
      await sleep(500);
      await page.evaluate(() => window.bcStep());
      if (w !== 540) await shot(page, `success-${w * s}x${h * s}.png`);
    }
    await page.evaluate(() => window.bcRelease());
  }
  await page.waitForFunction("window.bcScenes.lastIndexOf('MainPage') > window.bcScenes.indexOf('Stage1')",
                             { timeout: 60000 }).catch(() => {});
  const scenes = await page.evaluate("window.bcScenes.join(' ')");
  check(/Stage1 .*MainPage/.test(scenes), "the autoplayer plays Stage1 to success and home", scenes);
  await page.waitForFunction("(window.bcSaved || 0) > 0", { timeout: 30000 }).catch(() => {});
  await sleep(2000);
  const after = await stageRecord(page);
  check(after !== null && after !== before, "the run wrote a record", `${before} -> ${after}`);
  await page.close();

  // A reload in the same profile: the record comes back from IndexedDB.
  const again = await openGame(browser, base, 540, 960);
  const reloaded = await stageRecord(again.page);
  check(reloaded === after, "the record survives a reload", `${reloaded}`);
  await shot(again.page, "home-after-run-540x960.png");
  await again.page.close();

  for (const [w, h, s] of [[360, 780, 3], [750, 1334, 1]]) {
    const { page: p } = await openGame(browser, base, w, h, s);
    await shot(p, `home-${w * s}x${h * s}.png`);
    await p.touchscreen.tap(w / 2, h * 805 / 960);
    await p.waitForFunction("window.bcScenes.includes('Stage1')", { timeout: 120000 }).catch(() => {});
    await sleep(4000);
    await shot(p, `stage1-${w * s}x${h * s}.png`);
    await p.close();
  }
}

main().catch((e) => {
  console.error(e);
  console.log(`${passed} passed, ${failed + 1} failed`);
  process.exitCode = 1;
});
