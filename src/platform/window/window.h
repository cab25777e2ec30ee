// The game window: an SDL2 window with an OpenGL 3.3 core context, and its input.
//
// open() initialises SDL's video subsystem (balanced on destruction), creates a resizable,
// high-DPI aware window (portrait 540 x 960 points by default), makes a 3.3 core context with a
// depth buffer current on the calling thread. Without a display open() returns null with a reason.
//
// Pacing: the swap does not wait for vsync; present() paces frames with its own timer at the
// display's refresh rate (60 Hz when unknown, at most maxFps when set, within 30..240), and while
// it waits for the next frame it pumps SDL's events every millisecond, stamping each with the
// moment it was pumped. A tap's stamp is thus within about a millisecond of the tap, not the frame
// that sees it.
//
// input() is the window's InputSource: every sample() drains the stamped events (InputState's
// tapTimes and releaseTime are on the frame loop's timeline: the `now` it is given minus each
// event's age). The left mouse button
// and the first finger down are the pointer (pressed / released edges, held level); the pointer is
// reported in canvas units: 1080 wide, 1080 * height / width high in the window's canvas frame
// (platform/geometry/canvas_frame.h), origin at the frame's centre, y up; a point on a bar lies
// outside the canvas. Space and Escape (or the Android back key) give key-down edges, key repeats
// excluded. Closing the window sets InputState::quit; losing the focus or
// being minimised sets focusLost, an output device going away (headphones pulled) audioLost.
// Touches do not also arrive as mouse clicks.
//
// drawableSize() is in pixels (larger than the window size on high-DPI screens): the size the
// renderer draws into.
#pragma once

#include <memory>
#include <string>

#include "platform/app/engine.h"
#include "platform/math/vec.h"

namespace bc {

struct WindowOptions {
  std::string title = "Beatcar";
  int width = 540, height = 960;  // points
  bool hidden = false;
  int maxFps = 0;  // 0: the display's refresh rate
};

// A point in window coordinates (origin top-left, y down, any unit) of a window of `size` in the
// same unit, as a canvas position (through the window's canvas frame).
Vec2 windowToCanvas(Vec2 point, Vec2 size);

class Window {
 public:
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  glm::ivec2 drawableSize() const;
  glm::ivec2 windowSize() const;
  InputSource& input();
  // Shows the frame drawn since the last call and waits for the next one, pumping events.
  void present();

  struct Impl;

 private:
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace bc
