// Oriented boxes and the exact tests the physics of trigger volumes and contacts stands on.
//
// An Obb is a box of half extents halfExtents (signs ignored) in its own frame, turned by rotation
// and centred at center. All tests are exact separating-axis tests over the 15 candidate axes
// (3 face normals of each box and the 9 edge cross products), computed in double precision. Cross
// products of (nearly) parallel edges are skipped: the face normals already decide those cases.
// Boxes that only touch count as overlapping.
//
// For a box translated along a direction, the translations at which it overlaps another box form
// one interval (a line through a convex set), and each axis clips that interval. This gives exact
// answers to "how far must it move to get out" and "did it pass through on the way", with no
// stepping, so a thin volume cannot be skipped by a large step.
#pragma once

#include "platform/geometry/aabb.h"
#include "platform/math/vec.h"

namespace bc {

struct Obb {
  Vec3 center{0.0f};
  Vec3 halfExtents{0.5f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

  // The tightest world-aligned box around this one.
  Aabb bounds() const;
  // Half the size of bounds(): it depends on the rotation and half extents alone, so a box moved
  // without turning can reuse it in boundsWith.
  Vec3 reach() const;
  Aabb boundsWith(Vec3 reach) const;
};

// Do the boxes overlap once each has grown by skin on every face?
bool overlaps(const Obb& a, const Obb& b, float skin = 0.0f);

// How far body must move along axis (normalised here) to stop overlapping other, or 0 when they
// do not overlap. Used to rest a falling body on a floor with axis = world up.
float penetrationAlong(const Obb& body, const Obb& other, Vec3 axis);

// What a body's box meets in another, both answers from one pass over the axes: overlaps is
// overlaps(body, other, skin); penetration is penetrationAlong(body, other, axis) when they
// overlap, else 0 (with skin >= 0 that is penetrationAlong's answer anyway).
struct ObbContact {
  bool overlaps = false;
  float penetration = 0.0f;
};
ObbContact contactOf(const Obb& body, const Obb& other, float skin, Vec3 axis);

// The part of contactOf that depends on the boxes' turns and sizes (and skin and axis) only, not
// on their centres: the candidate axes with both boxes' radii along them. Boxes that keep turn
// and size from one test to the next (a body driving along a floor) reuse it.
struct ObbContactAxes {
  struct Axis {
    glm::dvec3 l;
    double grown;  // both radii along l, of the boxes grown by the skin
    double plain;  // both radii of the boxes as they are
    double along;  // the push direction's component along l
  };
  Axis axes[15];
  int count = 0;
  bool pushes = false;  // a push direction was given
};
ObbContactAxes contactAxes(const Obb& body, const Obb& other, float skin, Vec3 axis);
// contactOf for boxes of the turns and sizes the axes were worked out for, at these centres.
ObbContact contactOf(const ObbContactAxes& axes, Vec3 bodyCenter, Vec3 otherCenter);

// Does body, translated from its centre to bodyEndCenter with its rotation kept, overlap volume at
// any point of the motion (end points included)?
bool sweptOverlaps(const Obb& bodyStart, Vec3 bodyEndCenter, const Obb& volume);

}  // namespace bc
