// Scripted input: replays an input file ("<seconds> <event> [args]") frame by frame.
//
// An event fires in the first frame whose time (the event timeline's `now`, including that frame's
// elapsed time) is at or after its seconds, stamped with its own seconds: a tap at 10.003 s in a
// 60 Hz run turns the runner at 10.003 s. "tap" is a press in that frame and a release in the
// next one.
// Positions come in the canvas's 1080 x 1920 reference units from the bottom left and are handed
// on as the frame's pointer (canvas units from the centre, y up). A drag presses at its start in
// its first frame, moves the pointer linearly with the script's clock in the frames after, and
// releases at its end in the first frame at or after start + ms (the next frame for 0 ms).
// "ad" events go to the ad-answer hook (the scripted ads service), if one is set.
// The same file and frame rate always give the same frames, so runs are reproducible.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/app/engine.h"
#include "platform/input/script_parser.h"

namespace bc {

class ScriptedInput final : public InputSource {
 public:
  // The canvas size the script's positions refer to.
  static constexpr Vec2 kReferenceSize{1080, 1920};

  explicit ScriptedInput(std::vector<ScriptEvent> events) : events_(std::move(events)) {}
  void sample(InputState& state, double now) override;
  bool finished() const { return next_ >= events_.size() && !releasePending_ && !drag_; }
  // Receives "finished", "skipped" or "failed" as the ad events fire.
  void setAdAnswerHook(std::function<void(const std::string&)> hook) { adHook_ = std::move(hook); }

  // A script position (bottom-left origin) as a pointer position (centre origin).
  static Vec2 toPointer(double x, double y);

 private:
  struct Drag {
    double start, seconds;
    Vec2 from, to;
  };

  std::vector<ScriptEvent> events_;
  size_t next_ = 0;
  bool releasePending_ = false;
  std::optional<Drag> drag_;
  std::function<void(const std::string&)> adHook_;
};

}  // namespace bc
