// What the stage scenery scripts share: who may set a volume off, and how targets are reckoned.
//
// A "runner only" script acts when the collider that entered bears the runner's tag; an "any
// collider" script acts on whatever enters. Targets are world positions read at the moment of
// entry: atHeight keeps the piece's x and z, offsetFrom adds to where the piece stands now.
#pragma once

#include <memory>
#include <string_view>

#include "platform/behaviour/behaviour.h"
#include "platform/math/vec.h"
#include "platform/object/object.h"

namespace scenery {

inline constexpr std::string_view kRunnerTag = "MainCar";

inline bool isRunner(const bc::Contact& c) {
  return c.tag == kRunnerTag;
}

// (x, h, z): the piece's current world x and z at height h.
inline bc::Vec3 atHeight(const bc::Object& o, float h) {
  const bc::Vec3 p = o.position();
  return {p.x, h, p.z};
}

// current + d, from the piece's world position now.
inline bc::Vec3 offsetFrom(const bc::Object& o, bc::Vec3 d) {
  return o.position() + d;
}

// Completion handlers of tweens that run on other objects call back into the script that started
// them; the script may be gone by then, so they hold one of these and check it first.
class Lifeline {
 public:
  std::weak_ptr<const char> watch() const { return alive_; }

 private:
  std::shared_ptr<const char> alive_ = std::make_shared<const char>('\0');
};

}  // namespace scenery
