// Frame time of the web build in headless Chromium (software WebGL through SwiftShader) against
// the desktop build under Xvfb (Mesa's software GL), in one run, for the home scene and the
// heaviest stage; plus the download size (gzipped) and the time from opening the page to the
// home scene.
//   NODE_PATH=build-web/npm/node_modules node bench/web_frame_time.js SITE_DIR DESKTOP_BEATCAR [SCENE...]
// Desktop: a --fixed-step window run (unpaced) timed over 600 frames less a 1-frame run (start-up).
// Web: the mean interval of the page's animation frames over 5 s (the browser caps it at 60 Hz).
"use strict";
const { execFileSync } = require("child_process");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const puppeteer = require("puppeteer-core");

const [site, desktop, ...asked] = process.argv.slice(2);
if (!site || !desktop) {
  console.error("usage: web_frame_time.js SITE_DIR DESKTOP_BEATCAR [SCENE...]");
  process.exit(2);
}
const scenes = asked.length ? asked : ["MainPage", "Stage3"];
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };

function desktopFrameMs(scene) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), "bc-bench-"));
  const run = (frames) => {
    const t0 = process.hrtime.bigint();
    execFileSync("xvfb-run", ["-a", "-s", "-screen 0 1280x2000x24", desktop, "--window", "540x960",
                              "--fixed-step", "--scene", scene, "--autoplay", "--frames", String(frames),
                              "--data-dir", data], { stdio: "ignore" });
    return Number(process.hrtime.bigint() - t0) / 1e6;
  };
  const ms = (run(601) - run(1)) / 600;
  fs.rmSync(data, { recursive: true, force: true });
  return ms;
}

async function webFrameMs(browser, base, scene) {
  const page = await browser.newPage();
  await page.setViewport({ width: 540, height: 960 });
  const opened = Date.now();
  await page.goto(`${base}?autoplay=1&scene=${scene}`);
  await page.waitForFunction(`window.bcScene === ${JSON.stringify(scene)}`, { timeout: 120000 });
  const toScene = Date.now() - opened;
  await page.mouse.click(270, 480);  // the cover
  await new Promise((r) => setTimeout(r, 3000));
  const ms = await page.evaluate(() => new Promise((resolve) => {
    const times = [];
    const step = (t) => {
      times.push(t);
      if (t - times[0] < 5000) requestAnimationFrame(step);
      else resolve((times[times.length - 1] - times[0]) / (times.length - 1));
    };
    requestAnimationFrame(step);
  }));
  await page.close();
  return { ms, toScene };
}

async function main() {
  const server = http.createServer((req, res) => {
    const name = new URL(req.url, "http://x").pathname;
    const file = path.join(site, name === "/" ? "index.html" : path.basename(name));
    if (!fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  const base = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "bc-bench-chrome-"));
  const browser = await puppeteer.launch({
    executablePath: "/usr/bin/chromium", headless: true, userDataDir: profile,
    args: ["--no-sandbox", "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"] });
  try {
    const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(site, f)), { level: 9 }).length;
    const sizes = {};
    for (const f of ["beatcar.wasm", "beatcar.data", "beatcar.js"]) sizes[f] = gz(f);
    const total = Object.values(sizes).reduce((a, b) => a + b, 0);
    console.log(`download, gzipped: ${Object.entries(sizes).map(([f, n]) => `${f} ${(n / 1e6).toFixed(2)} MB`).join(", ")}; total ${(total / 1e6).toFixed(2)} MB`);
    for (const scene of scenes) {
      const web = await webFrameMs(browser, base, scene);
      const desk = desktopFrameMs(scene);
      console.log(`${scene}: web ${web.ms.toFixed(1)} ms/frame, desktop ${desk.toFixed(1)} ms/frame, ` +
                  `ratio ${(web.ms / desk).toFixed(2)}; page open to ${scene}: ${web.toScene} ms`);
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}
main().catch((e) => { console.error(e); process.exitCode = 1; });
