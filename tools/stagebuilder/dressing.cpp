/*
 * Scatters props along both sides of a planned track, sets out a cloud of particles around the
 * start and lists the times of the road's pulse, all as scene JSON. Each prop place is found by
 * distance along the path, pushed sideways, tested against the floor pieces and the door, and
 * dropped if it collides. The solids must come from planSolids on this same track, because
 * planSolids may shift the track. All variation is hashed from counters, so equal input gives
 * equal output.
 */
#include "stagebuilder/dressing.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "platform/geometry/obb.h"
#include "platform/math/euler.h"

namespace stagebuilder {

namespace {

using SJ = scene::Json;

// A steady pseudo-random number in [0, 1) for (i, salt): the same stage builds the same world.
float hash01(uint32_t i, uint32_t salt) {
  uint32_t h = i * 0x9E3779B1u ^ (salt + 0x7F4A7C15u) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  // Keeping 24 bits lets the float hold the value exactly, so the result cannot round up to 1.
  return static_cast<float>(h >> 8) / static_cast<float>(1u << 24);
}

float lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

std::string numbered(const char* prefix, size_t i) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s%03zu", prefix, i);
  return buf;
}

SJ mesh(const std::string& name, const std::string& kind, Vec3 pos, Vec3 rot, Vec3 scale,
        Vec4 color, Vec4 emission = Vec4(0, 0, 0, 1)) {
  SJ o = scene::object(name, pos, rot, scale);
  SJ fields{{"mesh", kind}, {"color", scene::color(color)}};
  if (emission != Vec4(0, 0, 0, 1)) fields["emission"] = scene::color(emission);
  scene::add(o, "components", scene::component("MeshRenderer", fields));
  return o;
}

}  // namespace

// Takes the last segment starting at or before `s`, so a corner belongs to the segment after it;
// beyond either end the point runs on in a straight line. Needs at least one segment, and the
// returned pointer refers into the track's list.
PathPoint pathAt(const Track& track, double s) {
  const auto& segs = track.segments();
  size_t i = 0;
  while (i + 1 < segs.size() && segs[i + 1].startDistance <= s) ++i;
  const Segment& seg = segs[i];
  return {seg.start + seg.forward * static_cast<float>(s - seg.startDistance), &seg};
}

bool blocksTrack(const Solids& solids, Vec3 centre, Vec3 halfSize, Vec3 heading) {
  // Room for the car's overhang around every piece.
  const bc::Obb box{centre, halfSize + Vec3(0.8f), bc::eulerToQuat(heading)};
  if (solids.door) {
    const Box& d = *solids.door;
    // One box covers the whole slide: with a width of 4 and a slide of 6, the centre moves by 3
    // and the half width becomes 5, spanning -2 to 8 from the closed centre.
    const float open = kDoorOpenX - d.center.x;
    const bc::Obb sweep{d.center + Vec3(open * 0.5f, 0, 0),
                        d.size * 0.5f + Vec3(std::fabs(open) * 0.5f, 0, 0), bc::Quat(1, 0, 0, 0)};
    if (bc::overlaps(box, sweep)) return true;
  }
  for (const Box& p : solids.pieces)
    if (bc::overlaps(box, bc::Obb{p.center, p.size * 0.5f, bc::eulerToQuat(p.rotation)}))
      return true;
  return false;
}

scene::Json dressingObjects(const Track& track, const Solids& solids,
                            const TemplateSource& templates) {
  const StageDescription& st = track.stage();
  SJ root = scene::object("Dressing");
  if (!st.dressing) return root;
  const Dressing& d = *st.dressing;

  // The props: a template each, on a block of terrain reaching down to the ground (the Wall's
  // top), yawed and sized a little differently each.
  const float groundTop = solids.wall.center.y + solids.wall.size.y * 0.5f;
  const double total = track.distanceAt(track.endTime());
  size_t n = 0;
  uint32_t k = 0;
  for (float side : {-1.0f, 1.0f}) {
    // `k` numbers places, not props: it advances past blocked ones too and carries on over the
    // second side, so no two places share their draws. Spacing must stay above zero or the loop
    // would not end.
    for (double s = lerp(0, d.spacingMax, hash01(7, side > 0)); s < total;
         s += lerp(d.spacingMin, d.spacingMax, hash01(++k, 1))) {
      const PathPoint at = pathAt(track, s);
      const Vec3 right = bc::rightOf(bc::eulerToQuat(at.segment->heading));
      const float out = lerp(d.distanceMin, d.distanceMax, hash01(k, 2));
      const float scale = lerp(d.scaleMin, d.scaleMax, hash01(k, 3));
      const Vec3 yaw(0, at.segment->heading.y + 360 * hash01(k, 4), 0);
      const Vec3 base = at.position + right * (side * out) - Vec3(0, d.groundDrop, 0);
      const float block = 2.4f * scale;
      // Only a low box the width of the terrain block is tested, not the height of the prop.
      if (blocksTrack(solids, base, Vec3(block * 0.5f, 0.5f, block * 0.5f), yaw)) continue;
      // Drawn by hash, so neighbours may repeat: with 4 names, 0.6 gives index 2. An empty list
      // would divide by zero here.
      const std::string& name =
          d.props[static_cast<size_t>(hash01(k, 5) * d.props.size()) % d.props.size()];
      std::optional<SJ> t = templates ? templates(name) : std::nullopt;
      if (!t && templates)
        throw std::runtime_error(st.file + ": dressing.props: no template '" + name + "'");
      SJ prop = scene::object(numbered("Prop", n), base, yaw, Vec3(scale));
      if (t) {
        SJ body = *t;
        body["name"] = name;
        scene::add(prop, "children", std::move(body));
      }
      if (d.groundColor && base.y - groundTop > 0.05f) {
        // The prop's scale also applies to its children, so the height is divided by it: a gap of
        // 6 at scale 1.2 gives 5 here, which is 6 again in the world.
        const float h = (base.y - groundTop) / scale;
        scene::add(prop, "children",
                   mesh("Terrain", "cube", Vec3(0, -h * 0.5f, 0), Vec3(0), Vec3(2.4f, h, 2.4f),
                        n % 2 ? d.groundAltColor : *d.groundColor));
      }
      scene::add(root, "children", std::move(prop));
      // Counts placed props only, so names stay consecutive and terrain colours alternate despite
      // skipped places.
      ++n;
    }
  }

  if (d.particleCount > 0) {
    const Vec3 extent(14, 8, 14);
    SJ particles = scene::object("Particles");
    scene::add(particles, "components",
               scene::component("ThemeParticles", {{"follow", "/MainLine"},
                                                   {"extent", scene::vec(extent)},
                                                   {"velocity", scene::vec(d.particleVelocity)},
                                                   {"sway", d.particleSway},
                                                   {"spin", d.particleSpin}}));
    const Vec3 start = track.poseAt(track.startTime()).position;
    for (int i = 0; i < d.particleCount; ++i) {
      const auto u = static_cast<uint32_t>(i);
      const Vec3 p = start + Vec3(lerp(-extent.x, extent.x, hash01(u, 11)),
                                  lerp(-extent.y, extent.y, hash01(u, 12)),
                                  lerp(-extent.z, extent.z, hash01(u, 13)));
      const Vec3 rot(360 * hash01(u, 14), 360 * hash01(u, 15), 0);
      scene::add(particles, "children",
                 mesh(numbered("P", static_cast<size_t>(i)), d.particleMesh, p, rot, d.particleSize,
                      d.particleColor, d.particleEmission));
    }
    scene::add(root, "children", std::move(particles));
  }
  return root;
}

scene::Json beatPulse(const Track& track) {
  const StageDescription& st = track.stage();
  if (!st.dressing || !st.dressing->pulseColor) return nullptr;
  SJ times = SJ::array();
  // Both ends count: beats 0 to 8 by 2 give five times. `pulseEvery` must be above zero for the
  // loop to end.
  for (double b = st.startBeat; b <= st.end.ending; b += st.dressing->pulseEvery)
    times.push_back(track.time(b));
  return scene::component("BeatPulse", {{"music", "/Music"},
                                        {"times", std::move(times)},
                                        {"color", scene::color(*st.dressing->pulseColor)}});
}

}  // namespace stagebuilder
