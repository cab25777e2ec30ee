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
// excluded; losing the focus or being minimised sets focusLost, an output device going away
// (headphones pulled) audioLost. Enter (either Enter key, without Alt) gives enterPressed, which
// presses the shown page's main button and is never a tap. A game controller's A button is a tap
// (spacePressed) and B is back (escapePressed); controllers are opened as they are plugged in. F11
// and Alt+Enter toggle fullscreen (the desktop's resolution) and are not passed on. Closing the
// window sets InputState::quit. Touches do not also arrive as mouse clicks.
//
// placement() is what to restore next time: the windowed position and size (kept while
// fullscreen) and whether it is fullscreen. open() takes them back through WindowOptions, moving a
// position that no display shows back to the centre and shrinking a remembered size larger than
// the display.
//
// drawableSize() is in pixels (larger than the window size on high-DPI screens): the size the
// renderer draws into.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/app/engine.h"
#include "platform/math/vec.h"

namespace bc {

struct WindowOptions {
  std::string title = "Beatcar";
  int width = 540, height = 960;  // points
  bool hidden = false;
  int maxFps = 0;  // 0: the display's refresh rate
  // Off for runs on a simulated clock: present() swaps and pumps once, and frames come as fast as
  // they are drawn.
  bool paced = true;
  std::optional<glm::ivec2> position;  // top-left in points; centred when absent
  bool fullscreen = false;
};

struct WindowPlacement {
  int x = 0, y = 0, width = 0, height = 0;  // windowed geometry, points
  bool fullscreen = false;
  bool operator==(const WindowPlacement&) const = default;
};

struct Image;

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
  // Pumps the events of a frame that is not drawn (nothing is swapped).
  void pumpEvents();

  bool fullscreen() const;
  void setFullscreen(bool on);
  WindowPlacement placement() const;
  // The icon the desktop shows for the window (RGBA); false with a reason when SDL refuses it.
  bool setIcon(const Image& icon, std::string& error);

  struct Impl;

 private:
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace bc
