#include "platform/web/browser.h"

#include <SDL.h>
#include <emscripten.h>

#include <utility>

namespace {

// The page's side (web/page.js) of each call; absent under node, where they do nothing.
EM_JS(double, bc_js_output_latency, (), {
  const sdl = Module["SDL2"];
  const ctx = sdl && sdl.audioContext;
  if (!ctx || ctx.state != "running") return 0;
  return (ctx.baseLatency || 0) + (ctx.outputLatency || 0);
});

EM_JS(void, bc_js_scene_shown, (const char* name), {
  if (Module["sceneShown"]) Module["sceneShown"](UTF8ToString(name));
});

EM_JS(void, bc_js_persist_files, (), {
  if (Module["persistFiles"]) Module["persistFiles"]();
});

void frameThunk(void* arg) {
  auto& frame = *static_cast<std::function<bool()>*>(arg);
  if (!frame()) emscripten_cancel_main_loop();
}

}  // namespace

namespace bc::web {

void runMainLoop(std::function<bool()> frame) {
  // With fps 0 the browser's animation frames pace the loop; with simulate_infinite_loop set this
  // call unwinds to the browser and never returns, so `frame` on this stack stays valid.
  emscripten_set_main_loop_arg(&frameThunk, &frame, 0, 1);
  __builtin_unreachable();
}

double outputLatency() {
  return bc_js_output_latency();
}

void sceneShown(const std::string& name) {
  bc_js_scene_shown(name.c_str());
}

void persistFiles() {
  bc_js_persist_files();
}

}  // namespace bc::web

// The page's back gesture (web/page.js): the Android back key's event, which the window's input
// reads as Escape.
extern "C" EMSCRIPTEN_KEEPALIVE void bc_web_back() {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = SDLK_AC_BACK;
  e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
  SDL_PushEvent(&e);
}
