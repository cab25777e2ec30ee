// Vector, quaternion and colour types of the game world.
//
// World rules: left-handed, +x right, +y up, +z forward; angles in degrees.
// Colours are RGBA floats from 0 to 1.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace bc {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Color = glm::vec4;

}  // namespace bc
