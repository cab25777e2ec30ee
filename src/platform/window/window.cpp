#include "platform/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include "platform/image/image.h"

#include "platform/geometry/canvas_frame.h"
#include "platform/sdl/sdl_calls.h"  // SDL opened on first use

namespace bc {

Vec2 windowToCanvas(Vec2 point, Vec2 size) {
  const CanvasFrame f = canvasFrame(size);
  if (f.size.x <= 0 || f.size.y <= 0) return Vec2(0);
  constexpr float kCanvasWidth = 1080;
  const float canvasHeight = kCanvasWidth * f.size.y / f.size.x;
  const Vec2 p = point - f.offset;
  return {(p.x / f.size.x - 0.5f) * kCanvasWidth, (0.5f - p.y / f.size.y) * canvasHeight};
}

namespace {

struct WindowDeleter {
  void operator()(SDL_Window* w) const { sdl().DestroyWindow(w); }
};

class ContextHandle {
 public:
  ContextHandle() = default;
  explicit ContextHandle(SDL_GLContext c) : c_(c) {}
  ~ContextHandle() {
    if (c_) sdl().GL_DeleteContext(c_);
  }
  ContextHandle(const ContextHandle&) = delete;
  ContextHandle& operator=(ContextHandle&& o) noexcept {
    std::swap(c_, o.c_);
    return *this;
  }
  explicit operator bool() const { return c_ != nullptr; }

 private:
  SDL_GLContext c_ = nullptr;
};

// Holds SDL's video subsystem (and the game controllers', when SDL has it) for as long as a
// window needs it.
class VideoSubsystem {
 public:
  bool start(std::string& error) {
    if (sdl().InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      error = sdl().GetError();
      return false;
    }
    started_ = true;
    controllers_ = sdl().InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    return true;
  }
  ~VideoSubsystem() {
    if (!started_) return;
    if (controllers_) sdl().QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    sdl().QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // The last subsystem out also lets SDL drop what it keeps outside them (its D-Bus link).
    if (sdl().WasInit(SDL_INIT_EVERYTHING) == 0) sdl().Quit();
  }

 private:
  bool started_ = false;
  bool controllers_ = false;
};

struct ControllerDeleter {
  void operator()(SDL_GameController* c) const { sdl().GameControllerClose(c); }
};
using ControllerHandle = std::unique_ptr<SDL_GameController, ControllerDeleter>;

// The window's windowed geometry, followed while it is not fullscreen so it can be restored.
struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool fullscreen = false;

  void follow(SDL_Window* w) {
    fullscreen = (sdl().GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (fullscreen || (sdl().GetWindowFlags(w) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)))
      return;
    sdl().GetWindowPosition(w, &x, &y);
    sdl().GetWindowSize(w, &width, &height);
  }
};

void applyFullscreen(SDL_Window* w, Geometry& g, bool on) {
  if (!on) g.follow(w);  // still windowed: take the latest geometry first
  sdl().SetWindowFullscreen(w, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  g.fullscreen = (sdl().GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

using Steady = std::chrono::steady_clock;

class WindowInput final : public InputSource {
 public:
  WindowInput(SDL_Window* w, Geometry& geometry) : window_(w), geometry_(geometry) {
    queue_.reserve(256);
  }

  // Moves SDL's pending events into our queue, stamped with the moment they were pumped.
  void pump() {
    sdl().PumpEvents();
    const Steady::time_point now = Steady::now();
    SDL_Event e;
    while (sdl().PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
      queue_.push_back({e, now});
  }

  void sample(InputState& s, double now) override {
    pump();
    const Steady::time_point sampled = Steady::now();
    for (const Stamped& q : queue_) {
      const SDL_Event& e = q.event;
      // The event's time on the frame loop's timeline: its age when this frame began.
      const double at = now - std::chrono::duration<double>(sampled - q.at).count();
      switch (e.type) {
        case SDL_QUIT:
          s.quit = true;
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) s.quit = true;
          if (e.window.event == SDL_WINDOWEVENT_MOVED ||
              e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            geometry_.follow(window_);
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
              e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
              e.window.event == SDL_WINDOWEVENT_HIDDEN)
            s.focusLost = true;
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
          s.pointer = fromWindow(e.button.x, e.button.y);
          s.pointerPressed = true;
          s.addTap(at);
          mouseHeld_ = true;
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
          s.pointer = fromWindow(e.button.x, e.button.y);
          if (mouseHeld_) {
            s.pointerReleased = true;
            s.releaseTime = at;
          }
          mouseHeld_ = false;
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which == SDL_TOUCH_MOUSEID || finger_) break;
          s.pointer = fromWindow(e.motion.x, e.motion.y);
          break;
        case SDL_FINGERDOWN:
          if (finger_) break;  // only the first finger steers
          finger_ = true;
          fingerId_ = e.tfinger.fingerId;
          s.pointer = fromFinger(e.tfinger.x, e.tfinger.y);
          s.pointerPressed = true;
          s.addTap(at);
          break;
        case SDL_FINGERMOTION:
          if (finger_ && e.tfinger.fingerId == fingerId_)
            s.pointer = fromFinger(e.tfinger.x, e.tfinger.y);
          break;
        case SDL_FINGERUP:
          if (!finger_ || e.tfinger.fingerId != fingerId_) break;
          finger_ = false;
          s.pointer = fromFinger(e.tfinger.x, e.tfinger.y);
          s.pointerReleased = true;
          s.releaseTime = at;
          break;
        case SDL_AUDIODEVICEREMOVED:
          if (!e.adevice.iscapture) s.audioLost = true;
          break;
        case SDL_KEYDOWN: {
          if (e.key.repeat) break;
          const SDL_Keycode key = e.key.keysym.sym;
          const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
          if (key == SDLK_F11 || (enter && (e.key.keysym.mod & KMOD_ALT))) {
            applyFullscreen(window_, geometry_, !geometry_.fullscreen);
            break;
          }
          if (enter) s.enterPressed = true;
          if (key == SDLK_SPACE) {
            s.spacePressed = true;
            s.addTap(at);
          }
          if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) s.escapePressed = true;
          break;
        }
        case SDL_CONTROLLERDEVICEADDED:
          if (SDL_GameController* c = sdl().GameControllerOpen(e.cdevice.which))
            controllers_.emplace_back(c);
          break;
        case SDL_CONTROLLERDEVICEREMOVED:
          std::erase_if(controllers_, [&](const ControllerHandle& c) {
            return sdl().JoystickInstanceID(sdl().GameControllerGetJoystick(c.get())) ==
                   e.cdevice.which;
          });
          break;
        case SDL_CONTROLLERBUTTONDOWN:
          if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) {
            s.spacePressed = true;
            s.addTap(at);
          }
          if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B) s.escapePressed = true;
          break;
        default:
          break;
      }
    }
    queue_.clear();
    s.pointerHeld = mouseHeld_ || finger_;
  }

 private:
  struct Stamped {
    SDL_Event event;
    Steady::time_point at;
  };

  Vec2 fromWindow(int x, int y) const {
    int w = 0, h = 0;
    sdl().GetWindowSize(window_, &w, &h);
    return windowToCanvas({float(x), float(y)}, {float(w), float(h)});
  }
  // Finger positions are 0..1 across the window on both axes.
  Vec2 fromFinger(float x, float y) const {
    int w = 0, h = 0;
    sdl().GetWindowSize(window_, &w, &h);
    return windowToCanvas({x * float(w), y * float(h)}, {float(w), float(h)});
  }

  SDL_Window* window_;
  Geometry& geometry_;
  std::vector<ControllerHandle> controllers_;
  bool mouseHeld_ = false;
  bool finger_ = false;
  SDL_FingerID fingerId_ = 0;
  std::vector<Stamped> queue_;
};

}  // namespace

struct Window::Impl {
  VideoSubsystem video;  // first in, last out
  std::unique_ptr<SDL_Window, WindowDeleter> window;
  ContextHandle context;
  Geometry geometry;
  std::unique_ptr<WindowInput> input;

  // Pacing: our own timer at the display's refresh rate; events are pumped while it waits.
  Steady::duration frame{};
  Steady::time_point deadline{};
  bool paced = true;
};

std::unique_ptr<Window> Window::open(const WindowOptions& o, std::string& error) {
  if (!sdlCalls(error)) return nullptr;  // SDL is opened with the first window
  // Touch screens report fingers; synthetic mouse clicks from them would count a tap twice.
  sdl().SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  sdl().SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  auto impl = std::make_unique<Impl>();
  std::string why;
  if (!impl->video.start(why)) {
    error = "cannot open a window: " + why + " (no display? run with --headless)";
    return nullptr;
  }
  // With no display SDL falls back to drivers that show nothing; a player would face a run
  // nobody can see. They are used only when asked for by name (SDL_VIDEODRIVER).
  const std::string driver = sdl().GetCurrentVideoDriver() ? sdl().GetCurrentVideoDriver() : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
    error =
        "cannot open a window: no display (DISPLAY / WAYLAND_DISPLAY unset?); run with --headless";
    return nullptr;
  }
#ifdef __EMSCRIPTEN__
  // WebGL2: an ES 3.0 context on the page's canvas.
  sdl().GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  sdl().GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  sdl().GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
  sdl().GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  sdl().GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  sdl().GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
  sdl().GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  sdl().GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  sdl().GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  sdl().GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  sdl().GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  // A remembered place only when a display still shows it, a size no larger than that display.
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, width = o.width, height = o.height;
  SDL_Rect shown{0, 0, 0, 0};
  if (o.position) {
    for (int d = 0; d < sdl().GetNumVideoDisplays(); ++d) {
      SDL_Rect r;
      if (sdl().GetDisplayUsableBounds(d, &r) != 0) continue;
      const SDL_Point corner{o.position->x, o.position->y};
      if (SDL_PointInRect(&corner, &r)) {
        x = corner.x;
        y = corner.y;
        shown = r;
        break;
      }
    }
  }
  if (shown.w == 0 && sdl().GetDisplayUsableBounds(0, &shown) != 0) shown = {0, 0, 0, 0};

  // Only a remembered size is fitted to the display; one asked for explicitly is kept.
  if (o.position && shown.w > 0 && shown.h > 0) {
    width = std::min(width, shown.w);
    height = std::min(height, shown.h);
  }
  impl->window.reset(sdl().CreateWindow(o.title.c_str(), x, y, width, height, flags));
  if (!impl->window) {
    error = std::string("cannot open a window: ") + sdl().GetError();
    return nullptr;
  }
  sdl().SetWindowMinimumSize(impl->window.get(), 90, 160);
  impl->context = ContextHandle(sdl().GL_CreateContext(impl->window.get()));
  if (!impl->context) {
    error = std::string("cannot create an OpenGL 3.3 core context: ") + sdl().GetError();
    return nullptr;
  }
  // The swap does not wait for the display: a swap that blocks would keep events unpumped, and
  // their stamps late, for up to a whole frame.
  sdl().GL_SetSwapInterval(0);
  SDL_DisplayMode mode{};
  const int hz = sdl().GetWindowDisplayMode(impl->window.get(), &mode) == 0 && mode.refresh_rate > 0
                     ? mode.refresh_rate
                     : 60;
  impl->frame = std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(
      1.0 / std::clamp(o.maxFps > 0 ? std::min(hz, o.maxFps) : hz, 30, 240)));
  impl->paced = o.paced;
  impl->geometry.follow(impl->window.get());
  if (o.fullscreen) applyFullscreen(impl->window.get(), impl->geometry, true);
  impl->input = std::make_unique<WindowInput>(impl->window.get(), impl->geometry);
  return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
Window::~Window() = default;

glm::ivec2 Window::drawableSize() const {
  int w = 0, h = 0;
  sdl().GL_GetDrawableSize(impl_->window.get(), &w, &h);
  return {w, h};
}

glm::ivec2 Window::windowSize() const {
  int w = 0, h = 0;
  sdl().GetWindowSize(impl_->window.get(), &w, &h);
  return {w, h};
}

InputSource& Window::input() {
  return *impl_->input;
}

bool Window::fullscreen() const {
  return impl_->geometry.fullscreen;
}

void Window::setFullscreen(bool on) {
  applyFullscreen(impl_->window.get(), impl_->geometry, on);
}

WindowPlacement Window::placement() const {
  Geometry g = impl_->geometry;
  g.follow(impl_->window.get());
  return {g.x, g.y, g.width, g.height, g.fullscreen};
}

bool Window::setIcon(const Image& icon, std::string& error) {
  if (icon.width <= 0 || icon.height <= 0 ||
      icon.rgba.size() != static_cast<size_t>(icon.width) * icon.height * 4) {
    error = "the icon is not an RGBA picture";
    return false;
  }
  // SDL only reads the pixels while setting the icon; the surface borrows them.
  SDL_Surface* surface =
      sdl().CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon.rgba.data()), icon.width,
                                           icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    error = sdl().GetError();
    return false;
  }
  sdl().SetWindowIcon(impl_->window.get(), surface);
  sdl().FreeSurface(surface);
  return true;
}

void Window::present() {
  Impl& w = *impl_;
  sdl().GL_SwapWindow(w.window.get());
#ifdef __EMSCRIPTEN__
  // The browser paces the frames. The canvas takes the page's size from its CSS, which SDL follows.
  return;
#endif
  if (!w.paced) {
    w.input->pump();
    return;
  }
  auto now = Steady::now();
  w.deadline += w.frame;
  if (w.deadline < now - w.frame) w.deadline = now;  // fell behind: do not race to catch up
  // Wait for the next frame in steps of a millisecond, pumping events at each, so every event's
  // stamp is within about a millisecond of when it arrived.
  constexpr auto kPumpEvery = std::chrono::milliseconds(1);
  while (now < w.deadline) {
    w.input->pump();
    std::this_thread::sleep_for(std::min<Steady::duration>(kPumpEvery, w.deadline - now));
    now = Steady::now();
  }
}

void Window::pumpEvents() {
  impl_->input->pump();
}

}  // namespace bc
