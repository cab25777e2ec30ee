// RunStarter: how the stage players (the autoplayer, the replay player) start a run as a player
// would. While the start page shows, its start button is clicked (again every few frames while it
// still shows, as a click may land while the page is fading in); once it is gone, one tap starts
// the run. The start buttons are read from the scene once, at reset(), not every frame.
#pragma once

#include <string_view>
#include <vector>

#include "platform/math/vec.h"

class MainLine;

namespace bc {
class Button;
struct InputState;
class World;
}  // namespace bc

// Where the players' held presses land: mid-screen, clear of the run's buttons.
inline constexpr bc::Vec2 kPlayerPressPoint{0, 200};

// Whether a click on the button calls the behaviour method of this name.
bool callsMethod(const bc::Button& button, std::string_view method);

class RunStarter {
 public:
  // A new scene (or the same one loaded again): read its start buttons.
  void reset(const bc::World& world);
  // Adds to this frame's input what starts the runner's run (it has not started yet).
  void press(const MainLine& runner, bc::InputState& state);

 private:
  std::vector<bc::Button*> buttons_;
  int clickCooldown_ = 0;
};
