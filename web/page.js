// The page around the game: the loading bar and the start cover, the saved files in IndexedDB,
// the screen wake lock, pausing when hidden, the back gesture, and the offline copy.
"use strict";
(function () {
  const cover = document.getElementById("cover");
  const fill = document.getElementById("fill");
  const start = document.getElementById("start");
  const status = document.getElementById("status");
  const opened = performance.now();
  let started = false;  // the player's first gesture has come
  let ready = false;    // the game runs (its first frames are drawn under the cover)
  window.bcScenes = [];  // every scene shown, in order (the page's tests read it)

  // The game's options a link may ask for: a fixed few, never a path or a file.
  const query = new URLSearchParams(location.search);
  const args = ["--data-dir", "/save", "--log-dir", "/log"];
  if (query.get("autoplay") === "1") args.push("--autoplay");
  const scene = query.get("scene") || "";
  if (/^(MainPage|Stage[1-9][0-9]?)$/.test(scene)) args.push("--scene", scene);
  const noticePort = Number(query.get("notice"));
  if (Number.isInteger(noticePort) && noticePort > 0 && noticePort < 65536)
    args.push("--notice-port", String(noticePort));

  // Saved files: /save is IndexedDB's copy, read before the game starts and written after each
  // store write. One write at a time; a request during one runs once it is over.
  let syncing = false, again = false;
  function persistFiles() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.error("beatcar: saving to IndexedDB failed:", err);
      window.bcSaved = (window.bcSaved || 0) + 1;
      if (again) { again = false; persistFiles(); }
    });
  }

  // The screen stays on while a stage plays; the browser drops the lock when the page hides.
  let wantAwake = false, lock = null;
  function holdScreenAwake(on) {
    wantAwake = on;
    if (on && !lock && navigator.wakeLock && document.visibilityState === "visible") {
      navigator.wakeLock.request("screen").then(function (l) {
        lock = l;
        l.addEventListener("release", function () { lock = null; });
        if (!wantAwake) l.release();
      }).catch(function () {});
    } else if (!on && lock) {
      lock.release();
    }
  }

  function audioContext() { return Module.SDL2 && Module.SDL2.audioContext; }

  document.addEventListener("visibilitychange", function () {
    // The game pauses its run on the window's hidden event; the music stops with the context.
    const ctx = audioContext();
    if (document.visibilityState === "hidden") {
      if (ctx && ctx.state === "running") ctx.suspend();
    } else {
      if (ctx && started) ctx.resume();
      if (wantAwake) holdScreenAwake(true);
    }
  });

  function begin() {
    if (!ready || started) return;
    started = true;
    cover.style.display = "none";
    const ctx = audioContext();
    if (ctx) ctx.resume();
    document.getElementById("canvas").focus();
    // The back gesture goes back a level in the game, not away from the page.
    history.pushState({ beatcar: true }, "");
  }
  cover.addEventListener("pointerup", begin);
  window.addEventListener("keydown", function (e) {
    if (!started && (e.key === "Enter" || e.key === " ")) begin();
  });
  window.addEventListener("popstate", function () {
    if (!started) return;
    if (Module._bc_web_back) Module._bc_web_back();
    history.pushState({ beatcar: true }, "");
  });

  window.Module = {
    canvas: document.getElementById("canvas"),
    arguments: args,
    persistFiles: persistFiles,
    sceneShown: function (name) {
      window.bcScene = name;
      window.bcScenes.push(name);
      holdScreenAwake(name.startsWith("Stage"));
    },
    preRun: [function () {
      FS.mkdir("/save");
      FS.mkdir("/log");
      FS.mount(IDBFS, {}, "/save");
      addRunDependency("beatcar-saves");
      FS.syncfs(true, function (err) {
        if (err) console.error("beatcar: reading the saves from IndexedDB failed:", err);
        removeRunDependency("beatcar-saves");
      });
    }],
    postRun: [function () {
      ready = true;
      window.bcReadyMs = performance.now() - opened;
      fill.style.width = "100%";
      status.textContent = "";
      start.style.visibility = "visible";
    }],
    // "Downloading data... (loaded/total)" while the data package comes.
    setStatus: function (text) {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m) fill.style.width = (100 * Number(m[1]) / Math.max(1, Number(m[2]))) + "%";
    },
    onAbort: function (what) {
      status.textContent = "出错了：" + what;
      cover.style.display = "flex";
    },
  };

  if ("serviceWorker" in navigator && window.isSecureContext) {
    navigator.serviceWorker.register("sw.js").catch(function () {});
  }
})();
