// The motions the decorative loops are made of.
//
//   bob         a linear ping-pong tween of the world position to an offset from where the object
//               stands, there and back for ever, each leg `time` seconds;
//   spin        a turn about the object's own z axis, degrees per second times the frame's
//   duration; note flight a tween of a note image's world position from the car body up and
//   sideways, ease
//               easeInSine, starting again from the car body every cycle, after a first delay.
#pragma once

#include <array>

#include "platform/object/object.h"
#include "platform/tween/tween.h"

namespace decor {

inline void bob(bc::TweenService& tweens, bc::Object& o, bc::Vec3 offset, float time) {
  tweens.move(o, o.position() + offset,
              {.time = time, .ease = bc::Ease::Linear, .loop = bc::Loop::PingPong});
}

inline void spin(bc::Object& o, float degreesPerSecond, float dt) {
  o.rotateLocal({0, 0, degreesPerSecond * dt});
}

// Puts the four notes on the car body and starts their flights (MusicImage1 ... MusicImage4).
void startNoteFlights(bc::TweenService& tweens, const bc::Object& carBody,
                      const std::array<bc::Object*, 4>& notes);

}  // namespace decor
