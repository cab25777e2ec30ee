// Scripted input: replays an input file ("<seconds> <event> [arg]") frame by frame.
//
// An event fires in the first frame whose time (the event timeline's `now`, including that frame's
// elapsed time) is at or after its seconds, stamped with its own seconds: a tap at 10.003 s in a
// 60 Hz run turns the runner at 10.003 s. "tap" is a press in that frame and a release in the
// next one.
// The same file and frame rate always give the same frames, so runs are reproducible.
#pragma once

#include "platform/app/engine.h"
#include "platform/input/script_parser.h"

namespace bc {

class ScriptedInput final : public InputSource {
 public:
  explicit ScriptedInput(std::vector<ScriptEvent> events) : events_(std::move(events)) {}
  void sample(InputState& state, double now) override;
  bool finished() const { return next_ >= events_.size() && !releasePending_; }

 private:
  std::vector<ScriptEvent> events_;
  size_t next_ = 0;
  bool releasePending_ = false;
};

}  // namespace bc
