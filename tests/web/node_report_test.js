// The wasm build under node against the desktop build: the same headless runs give the same JSON
// report (same frames, results, records, prefs and log). The one allowed difference: the text and
// moment of a failed notice fetch, which are each HTTP client's own (node has no client for the
// page's fetch; the desktop's finds no server on loopback).
//   node tests/web/node_report_test.js DESKTOP_BEATCAR SITE_DIR SCRATCH_DIR
// Ends with "N passed, N failed". Each run has a time limit: a build whose frame never returns
// fails here with that reason instead of hanging the suite.
"use strict";
const { execFileSync } = require("child_process");
const fs = require("fs");
const path = require("path");
const util = require("util");

const [desktop, site, scratch] = process.argv.slice(2).map((p) => path.resolve(p));
if (process.argv.length < 5) {
  console.error("usage: node_report_test.js DESKTOP_BEATCAR SITE_DIR SCRATCH_DIR");
  process.exit(2);
}
// Far above what a run takes on a loaded 2-core machine (a few seconds each).
const kRunSeconds = 60;
const runs = [
  ["--scene", "Stage1", "--autoplay", "--seconds", "90", "--date", "2026-03-01"],
  ["--scene", "Stage3", "--autoplay", "--seconds", "60", "--date", "2026-03-02"],
  ["--scene", "MainPage", "--autoplay", "--seconds", "100", "--date", "2026-03-03"],
];

// The run's JSON report, or { error } when it timed out, failed or printed no report.
function report(command, args, dataDir) {
  try {
    const out = execFileSync(command[0], [...command.slice(1), "--headless", ...args,
                                          "--data-dir", dataDir, "--report", "-"],
                             { cwd: site, env: { ...process.env, NODE_OPTIONS: "--no-experimental-fetch" },
                               stdio: ["ignore", "pipe", "pipe"], maxBuffer: 64 << 20,
                               timeout: kRunSeconds * 1000, killSignal: "SIGKILL" });
    return JSON.parse(out.toString());
  } catch (e) {
    if (e.signal) return { error: `${path.basename(command.at(-1))} did not finish in ${kRunSeconds} s` };
    const stderr = e.stderr ? e.stderr.toString().trim().split("\n").slice(-2).join(" | ") : "";
    return { error: `${path.basename(command.at(-1))}: ${e.message.split("\n")[0]} ${stderr}`.trim() };
  }
}

// Where two reports part, as a path into them.
function firstDifference(a, b, at = "") {
  if (util.isDeepStrictEqual(a, b)) return null;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null)
    return `${at || "/"}: ${JSON.stringify(a)} vs ${JSON.stringify(b)}`.slice(0, 300);
  for (const k of new Set([...Object.keys(a), ...Object.keys(b)])) {
    const d = firstDifference(a[k], b[k], `${at}/${k}`);
    if (d) return d;
  }
  return null;
}

let passed = 0, failed = 0;
runs.forEach((args, i) => {
  const dir = path.join(scratch, `desktop-${i}`);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  const want = report([desktop], args, dir);
  // Under node the data folder is in the page's memory file system, fresh for each run.
  const got = report([process.execPath, path.join(site, "beatcar.js")], args, "/tmp/beatcar-run");
  if (want.error || got.error) {
    failed++;
    console.log(`FAILED: ${args.join(" ")}: ${want.error || got.error}`);
    return;
  }
  const netless = (r) => ({ ...r, log: r.log.map((e) => /NetManager|notice/i.test(e.text) && e.level === "error"
                                                          ? { ...e, text: "(fetch failed)", seconds: 0 } : e) });
  const diff = firstDifference(netless(want), netless(got));
  if (diff) failed++;
  else passed++;
  console.log(`${diff ? "FAILED" : "ok"}: ${args.join(" ")} (${want.result}, ${want.frames} frames)` +
              (diff ? ` differs at ${diff}` : ""));
});
console.log(`${passed} passed, ${failed} failed`);
process.exitCode = failed ? 1 : 0;
