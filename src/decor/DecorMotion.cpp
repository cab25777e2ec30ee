/*
 * Launches four looping note tweens from a table of offsets and timings. Row i drives note i, so
 * the caller's order decides which path a note takes.
 */
#include "decor/DecorMotion.h"

namespace decor {

namespace {

struct NoteFlight {
  float dx, dy;   // from the car body, canvas units
  float seconds;  // one flight
  float delay;    // before the first flight only
};

constexpr std::array<NoteFlight, 4> kNoteFlights{{
    {150, 280, 2.5f, 0},
    {-100, 280, 2.6f, 0.5f},
    {-10, 240, 3.0f, 0.8f},
    {40, 240, 2.8f, 0.6f},
}};

}  // namespace

void startNoteFlights(bc::TweenService& tweens, const bc::Object& carBody,
                      const std::array<bc::Object*, 4>& notes) {
  const bc::Vec3 from = carBody.position();
  for (bc::Object* note : notes) note->setPosition(from);
  for (size_t i = 0; i < notes.size(); ++i) {
    const NoteFlight& f = kNoteFlights[i];
    // The table's offsets are relative: from a body at (100, 50) the first note flies to (250,
    // 330).
    tweens.move(
        *notes[i], {from.x + f.dx, from.y + f.dy, 0},
        {.time = f.seconds, .delay = f.delay, .ease = bc::Ease::InSine, .loop = bc::Loop::Loop});
  }
}

}  // namespace decor
