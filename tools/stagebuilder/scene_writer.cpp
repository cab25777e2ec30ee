/*
 * Turns a planned track into the JSON tree of a stage scene. buildStage is the whole run: it plans
 * the track, then the solids, lets writeStageScene assemble the objects and finally rounds the
 * numbers. Places given in beats go through track.time and then track.poseAt, so markers, lamps
 * and checkpoints share one idea of where the runner is. Objects refer to each other by path
 * strings such as "/Track/Door", so an object's name and the paths that mention it must change
 * together. Templates come in through a callback, which templatesIn builds from a directory, while
 * checkTemplates only tests that the needed files exist.
 */
#include "stagebuilder/scene_writer.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/geometry/obb.h"
#include "platform/json/json_reader.h"
#include "platform/math/euler.h"
#include "stagebuilder/run_pages.h"

namespace stagebuilder {

namespace {

using scene::Json;

// The runner object stands with its collider's bottom on the floor.
const Vec3 kRunnerLift(0, kRunnerSize.y * 0.5f, 0);

// Pads the index to at least three digits: 7 gives "Piece007", while 1000 simply takes four. The
// buffer holds 47 characters and snprintf cuts off what goes beyond that, so prefixes have to stay
// short for names to remain distinct.
std::string numbered(const char* prefix, size_t i) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s%03zu", prefix, i);
  return buf;
}

// The volume is centred 1.5 above the path and is 4 high, so it reaches from 0.5 below the floor
// line to 3.5 above it. It is only 0.6 deep along the heading, which keeps the moment of entry
// close to the marker's beat.
Json triggerVolume(const std::string& name, const Pose& p, float width, Json marker) {
  Json o = scene::object(name, p.position + Vec3(0, 1.5f, 0), p.heading);
  // The collider is added ahead of the marker component, which is moved in and must not be used by
  // the caller afterwards.
  scene::add(o, "components",
             scene::component("BoxCollider",
                              {{"size", scene::vec(Vec3(width, 4, 0.6f))}, {"isTrigger", true}}));
  scene::add(o, "components", std::move(marker));
  return o;
}

// The box's size travels as the object's scale, which is why neither the cube mesh nor the
// collider is given a size of its own.
Json solidBox(const std::string& name, const Box& b, Vec4 color, const char* tag) {
  Json o = scene::object(name, b.center, b.rotation, b.size);
  o["tag"] = tag;
  scene::add(o, "components",
             scene::component("MeshRenderer", {{"mesh", "cube"}, {"color", scene::color(color)}}));
  scene::add(o, "components", scene::component("BoxCollider"));
  return o;
}

// Purely visual: no collider is attached, so the runner passes through whatever is built here.
// Black emission, the default, stands for "none" and leaves the field out of the file.
Json meshChild(const std::string& name, Vec3 pos, Vec3 rot, Vec3 scale, Vec4 color,
               Vec4 emission = Vec4(0, 0, 0, 1), const char* mesh = "cube") {
  Json o = scene::object(name, pos, rot, scale);
  Json fields{{"mesh", mesh}, {"color", scene::color(color)}};
  if (emission != Vec4(0, 0, 0, 1)) fields["emission"] = scene::color(emission);
  scene::add(o, "components", scene::component("MeshRenderer", fields));
  return o;
}

// The camera turn a checkpoint applies to the scene camera: the scene orientation turned by it
// gives the orientation the camera had at that point of the run.
Vec3 cameraTurn(Vec3 sceneRotation, Vec3 target) {
  // Multiplying the scene orientation by q gives the target orientation, so the turn is expressed
  // in the camera's own frame and not as a difference of Euler angles.
  const bc::Quat q = glm::inverse(bc::eulerToQuat(sceneRotation)) * bc::eulerToQuat(target);
  Vec3 e = bc::quatToEuler(q);
  // Brings angles above 180 to their negative equivalent, so that 350 degrees becomes -10 and the
  // turn reads as the short way round.
  for (int i = 0; i < 3; ++i)
    if (e[i] > 180) e[i] -= 360;
  // Clears conversion noise below a thousandth of a degree, so an unchanged camera yields an exact
  // zero turn.
  for (int i = 0; i < 3; ++i)
    if (std::fabs(e[i]) < 1e-3f) e[i] = 0;
  return e;
}

// Collects the restart points in a list, pads it to three and spreads it over numbered fields,
// then adds the settings that hold for the whole run. The object itself is placed at restart point
// 0.
Json runner(const Track& track) {
  const StageDescription& st = track.stage();
  Json fields = Json::object();
  fields["BaseSpanTime"] = st.baseSpanTime;
  // Checkpoint 0 is the stage start; a stage without checkpoint 1 or 2 restarts there.
  struct Cp {
    Vec3 position;
    double time;
    // The offset is the camera's full offset, but the turn is relative to the scene camera's
    // rotation.
    Vec3 offset, turn;
    // True when the runner leaves this point along the first of the track's headings.
    bool first;
    float smooth;
  };
  std::vector<Cp> cps;
  // The turn is zero here because the scene camera is already written with the stage's own
  // rotation.
  cps.push_back({track.poseAt(track.startTime()).position + kRunnerLift, track.startTime(),
                 st.camera.offset, Vec3(0), st.startOnFirst, st.camera.smoothTime});
  for (double beat : st.checkpoints) {
    const double t = track.time(beat);
    // The state includes what the run has changed up to t, so a restart gets the camera offset,
    // turn and smoothing of that moment and not those of the stage start.
    const RunState s = track.stateAt(t);
    cps.push_back({track.poseAt(t).position + kRunnerLift, t, s.cameraOffset,
                   cameraTurn(st.camera.rotation, s.cameraRotation),
                   sameHeading(s.nowForward, track.firstHeading()), s.smoothTime});
  }
  while (cps.size() < 3) cps.push_back(cps.front());
  // Exactly three slots are written. With a single checkpoint, slot 0 is the start, slot 1 the
  // checkpoint and slot 2 the start again; a third checkpoint in the description would get no
  // slot.
  for (int k = 0; k < 3; ++k) {
    const Cp& c = cps[static_cast<size_t>(k)];
    const std::string n = std::to_string(k);
    fields["checkPoint" + n + "Vector"] = scene::vec(c.position);
    // Stored without the base span, which has its own field: a checkpoint at 12.5 s with a span of
    // 0.5 s is written as 12.0.
    fields["checkPoint" + n + "Time"] = c.time - st.baseSpanTime;
    fields["InitCarmera" + n + "Vector"] = scene::vec(c.offset);
    fields["InitCarmera" + n + "Roation"] = scene::vec(c.turn);
    fields["checkPoint" + n + "TargetInit"] = c.first;
    fields["checktPoint" + n + "SmoothTime"] = c.smooth;
  }
  fields["CarmeraObject"] = kCameraPath;
  fields["KeepFoward"] = true;
  fields["ChangeVector"] = scene::vec(Vec3(0));
  fields["Block_Foward1"] = scene::vec(st.heading1);
  fields["Block_Foward2"] = scene::vec(st.heading2);
  // Without a third heading the second one fills the field, and moveTarget is 0 to tell the two
  // cases apart.
  fields["Block_Foward3"] = scene::vec(st.heading3 ? *st.heading3 : st.heading2);
  fields["moveTarget"] = st.heading3 ? 1 : 0;
  fields["StartAudio"] = kMusicPath;
  fields["MainLineSpeed"] = st.speed;
  fields["ClickEffect"] = st.clickEffect;
  fields["lightImage"] = kLightButtonPath;
  fields["defaultCarObj"] = st.car;

  // The position already contains the lift of half the runner's height, so it must not be added
  // again here.
  Json o = scene::object("MainLine", cps.front().position, track.startHeading());
  o["tag"] = "MainCar";
  scene::add(o, "components", scene::component("BoxCollider", {{"size", scene::vec(kRunnerSize)}}));
  scene::add(o, "components", scene::component("Body", {{"useGravity", true}}));
  scene::add(o, "components", scene::component("MainLine", fields));
  return o;
}

// The star sits 0.9 above the path, shifted sideways by s.side. Its volume must still reach a
// runner on the centre line: with a side of 1.5 the square is 2 * (1.5 + 0.9) = 4.8 wide, so it
// extends 2.4 from the star and 0.9 past the line.
Json starObject(size_t i, const Track& track, const StarMark& s) {
  const Pose p = track.poseAt(track.time(s.beat));
  const Vec3 right = bc::rightOf(bc::eulerToQuat(p.heading));
  // The star spins about its own z axis (the heading): a square volume keeps covering the track's
  // centre line at every angle.
  const float cover = 2 * (std::fabs(s.side) + 0.9f);
  Json o =
      scene::object(numbered("Star", i), p.position + right * s.side + Vec3(0, 0.9f, 0), p.heading);
  scene::add(o, "components",
             scene::component("BoxCollider", {{"size", scene::vec(Vec3(cover, cover, 0.8f))},
                                              {"isTrigger", true}}));
  scene::add(o, "components", scene::component("StarController"));
  const Vec4 gold(1, 0.82f, 0.18f, 1), glow(0.6f, 0.45f, 0.05f, 1);
  scene::add(o, "children",
             meshChild("Point", Vec3(0), Vec3(0), Vec3(0.62f, 0.62f, 0.12f), gold, glow));
  // The same plate turned by 45 degrees; together the two form an eight-pointed star.
  scene::add(o, "children",
             meshChild("Point45", Vec3(0), Vec3(0, 0, 45), Vec3(0.62f, 0.62f, 0.12f), gold, glow));
  return o;
}

// Gathers everything that acts at a given beat under one root. Most entries are trigger volumes
// across the path; the turn markers are bare data without a collider.
Json markers(const Track& track, float width) {
  const StageDescription& st = track.stage();
  Json root = scene::object("Markers");
  auto add = [&](Json o) { scene::add(root, "children", std::move(o)); };
  auto at = [&](double beat) { return track.poseAt(track.time(beat)); };
  // Half a unit wider than the floor on each side, so a runner near the edge still enters the
  // volumes.
  const float span = width + 1;

  for (const TurnPoint& tp : track.turns()) {
    Json o =
        scene::object(numbered("Turn", static_cast<size_t>(tp.index)), tp.position, tp.headingIn);
    Json marker{{"turn", tp.index}, {"time", tp.time}, {"hold", tp.hold}};
    // The end time is written only for a hold, so a reader must test "hold" before asking for it.
    if (tp.hold) marker["holdEnd"] = tp.holdEnd;
    scene::add(o, "components", scene::component("TurnMarker", marker));
    add(std::move(o));
  }
  // Checkpoint numbers start at 1 because 0 is the stage start. They have to match the slots
  // written by runner(), where the first checkpoint also lands in slot 1.
  for (size_t i = 0; i < st.checkpoints.size(); ++i) {
    const double t = track.time(st.checkpoints[i]);
    const Pose p = track.poseAt(t);
    add(triggerVolume(
        "CheckPoint" + std::to_string(i + 1), p, span,
        scene::component("CheckPointTriger", {{"checkPoint", static_cast<int>(i + 1)}})));
    // A revived run starts inside these and gets back what the volumes behind it had set; on
    // the way through they set what is already set.
    const RunState s = track.stateAt(t);
    const std::string tag = "Restore" + std::to_string(i + 1);
    // Each restore volume is written only where the state differs from how a run begins: the stage
    // speed, KeepFoward true and no tilt. They share the checkpoint's pose, since a revived run
    // has to start inside them.
    if (s.speed != st.speed)
      add(triggerVolume(tag + "Speed", p, span, scene::component("MainLineSpeedChangeManager")));
    if (!s.keepForward)
      add(triggerVolume(
          tag + "Mode", p, span,
          scene::component("SwitchTargetManager",
                           {{"TargetFlg", false}, {"TargetVector", scene::vec(s.changeVector)}})));
    if (s.tilt != 0)
      add(triggerVolume(tag + "Tilt", p, span,
                        scene::component("MainLineAngleSwitchManager", {{"angle", s.tilt}})));
  }
  for (size_t i = 0; i < st.stars.size(); ++i) add(starObject(i, track, st.stars[i]));
  for (size_t i = 0; i < st.modes.size(); ++i) {
    const ModeSwitch& m = st.modes[i];
    add(triggerVolume(
        numbered("Mode", i), at(m.beat), span,
        scene::component("SwitchTargetManager", {{"TargetFlg", m.keepForward},
                                                 {"TargetVector", scene::vec(m.changeVector)}})));
  }
  // A slide is a pair of volumes with the same index, one switching it on at its start beat and
  // one switching it off at its end beat.
  for (size_t i = 0; i < st.slides.size(); ++i) {
    add(triggerVolume(numbered("SlideStart", i), at(st.slides[i].start), span,
                      scene::component("SlideController", {{"startFlg", true}})));
    add(triggerVolume(numbered("SlideEnd", i), at(st.slides[i].end), span,
                      scene::component("SlideController", {{"startFlg", false}})));
  }
  if (st.speedChange)
    add(triggerVolume("SpeedChange", at(*st.speedChange), span,
                      scene::component("MainLineSpeedChangeManager")));
  for (size_t i = 0; i < st.tilts.size(); ++i)
    add(triggerVolume(
        numbered("Tilt", i), at(st.tilts[i].beat), span,
        scene::component("MainLineAngleSwitchManager", {{"angle", st.tilts[i].angle}})));
  for (size_t i = 0; i < st.cameras.size(); ++i) {
    const CameraSwitch& c = st.cameras[i];
    // The field named positionVector carries the camera's rotation; the offset goes separately
    // into LocationVector.
    Json f{{"CameraObj", kCameraPath},
           {"changeType", c.changeType},
           {"MainLineObj", kRunnerPath},
           {"positionVector", scene::vec(c.rotation)},
           {"locationFlg", c.offset.has_value()},
           {"RunTime", c.time}};
    // An offset requires a smooth time as well, because smoothTime is dereferenced without a test
    // of its own. Without an offset, locationFlg is false and both fields are left out.
    if (c.offset) {
      f["LocationVector"] = scene::vec(*c.offset);
      f["LocationSmoothTime"] = *c.smoothTime;
    }
    add(triggerVolume(numbered("Camera", i), at(c.beat), span,
                      scene::component("CameraSwitch1", f)));
  }
  for (size_t i = 0; i < st.hints.size(); ++i) {
    const HintMark& h = st.hints[i];
    add(triggerVolume(
        numbered("Hint", i), at(h.beat), span,
        scene::component("NewHintManager", {{"HintOjb", st.hintSign},
                                            {"PositionVector", scene::vec(h.position)},
                                            {"RoationVector", scene::vec(h.rotation)},
                                            {"ShowTime", h.showTime}})));
  }
  for (size_t i = 0; i < st.effects.size(); ++i) {
    const EffectMark& e = st.effects[i];
    const Pose p = at(e.beat);
    const bc::Quat q = bc::eulerToQuat(p.heading);
    // The offset is read in the runner's frame, except that up is the world's: (2, 1, 5) means 2
    // to the right, 1 up and 5 ahead of the pose. The trigger stays on the path; only the effect
    // is moved.
    const Vec3 where =
        p.position + bc::rightOf(q) * e.offset.x + Vec3(0, e.offset.y, 0) + p.forward * e.offset.z;
    add(triggerVolume(numbered("Effect", i), p, span,
                      scene::component("FXManager", {{"EffectObj", e.effect},
                                                     {"positionVector", scene::vec(where)}})));
  }
  // DoorObj points to the child that trackObjects() names "Door", and is JSON null for a stage
  // without one.
  add(triggerVolume("EndingTrigger", at(st.end.trigger), span,
                    scene::component("EndingTrigger",
                                     {{"MainCar", "/CameraRig"},
                                      {"DoorObj", st.end.door ? Json("/Track/Door") : Json()}})));
  add(triggerVolume("Ending", at(st.end.ending), span,
                    scene::component("Ending", {{"StartAudio", kMusicPath}})));
  return root;
}

// Only the floor pieces are tagged "Floor"; obstacles, door and ground are tagged "Wall". The
// children's names matter, since the ending trigger looks for the door at "/Track/Door".
Json trackObjects(const Track& track, const Solids& solids) {
  const StageDescription& st = track.stage();
  Json root = scene::object("Track");
  // Colours alternate by index, even pieces in the main colour and odd ones in the other, which
  // makes the joints visible.
  for (size_t i = 0; i < solids.pieces.size(); ++i) {
    const Box& b = solids.pieces[i];
    Json o = scene::object(numbered("Piece", i), b.center, b.rotation, b.size);
    o["tag"] = "Floor";
    scene::add(
        o, "components",
        scene::component("MeshRenderer",
                         {{"mesh", "cube"},
                          {"color", scene::color(i % 2 ? st.floor.altColor : st.floor.color)}}));
    scene::add(o, "components", scene::component("BoxCollider"));
    scene::add(root, "children", std::move(o));
  }
  // The ground far below doubles as the fail volume: falling onto it ends the run.
  scene::add(root, "children", solidBox("Wall", solids.wall, st.floor.groundColor, "Wall"));
  // Solids and description are read in parallel, so solids.obstacles must keep the order and the
  // length of st.obstacles; otherwise colours go to the wrong box or the index runs out of range.
  for (size_t i = 0; i < solids.obstacles.size(); ++i)
    scene::add(
        root, "children",
        solidBox(numbered("Obstacle", i), solids.obstacles[i], st.obstacles[i].color, "Wall"));
  // A planned door implies a described one: the colour is taken from st.end.door without a further
  // test.
  if (solids.door)
    scene::add(root, "children", solidBox("Door", *solids.door, st.end.door->color, "Wall"));

  // A bright strip across the floor where the stage ends.
  const Pose fin = track.poseAt(track.time(st.end.ending));
  // Raised by half its thickness of 0.04, so its underside lies on the floor and the two surfaces
  // do not flicker against each other. It has no collider to trip the runner.
  scene::add(root, "children",
             meshChild("FinishLine", fin.position + Vec3(0, 0.02f, 0), fin.heading,
                       Vec3(st.floor.width, 0.04f, 0.5f), Vec4(1), Vec4(0.6f, 0.6f, 0.6f, 1)));
  return root;
}

// Walks the path by distance and tries a pillar on each side at every step, dropping those that
// would come too near the track or the door. Without a decoration the root is still returned,
// empty.
Json scenery(const Track& track, const Solids& solids) {
  const StageDescription& st = track.stage();
  Json root = scene::object("Scenery");
  if (!st.decoration) return root;
  const Decoration& d = *st.decoration;
  const double total = track.distanceAt(track.endTime());
  size_t n = 0;
  // Starts half a step in: a spacing of 10 on a path of 35 gives 5, 15 and 25. The spacing must be
  // positive for the loop to advance.
  for (double s = d.spacing * 0.5; s < total; s += d.spacing) {
    // Position on the path at distance s.
    const auto& segs = track.segments();
    // Finds the last segment that starts at or before s, so a distance exactly on a turn belongs
    // to the segment after it. With starts at 0 and 12, s = 15 lies 3 units into the second.
    size_t i = 0;
    while (i + 1 < segs.size() && segs[i + 1].startDistance <= s) ++i;
    const Segment& seg = segs[i];
    const Vec3 at = seg.start + seg.forward * static_cast<float>(s - seg.startDistance);
    const Vec3 right = bc::rightOf(bc::eulerToQuat(seg.heading));
    for (float side : {-1.0f, 1.0f}) {
      // The pillar's foot is sunk 0.5 below the path's height: one 6 high is centred at 2.5 and
      // spans -0.5 to 5.5.
      const Box pillar{at + right * (side * d.distance) + Vec3(0, d.size.y * 0.5f - 0.5f, 0),
                       d.size, seg.heading};
      // Keep clear of every piece of the track, with room for the car's overhang.
      const bc::Obb ob{pillar.center, pillar.size * 0.5f + Vec3(0.8f),
                       bc::eulerToQuat(pillar.rotation)};
      bool clear = true;
      // Nor where the end door slides to.
      if (solids.door) {
        // Inside this block d is the door and hides the decoration of the same name.
        const Box& d = *solids.door;
        // The signed way the door slides along x. The sweep is centred halfway and widened by half
        // of it: a door 2 wide at x = 2 that opens to 10 covers 1 to 11, its first to its last
        // edge.
        const float open = kDoorOpenX - d.center.x;
        const bc::Obb sweep{d.center + Vec3(open * 0.5f, 0, 0),
                            d.size * 0.5f + Vec3(std::fabs(open) * 0.5f, 0, 0),
                            bc::Quat(1, 0, 0, 0)};
        clear = !bc::overlaps(ob, sweep);
      }
      for (const Box& p : solids.pieces)
        if (bc::overlaps(ob, bc::Obb{p.center, p.size * 0.5f, bc::eulerToQuat(p.rotation)})) {
          clear = false;
          break;
        }
      if (!clear) continue;
      scene::add(root, "children",
                 meshChild(numbered("Pillar", n), pillar.center, pillar.rotation, pillar.size,
                           n % 2 ? d.altColor : d.color));
      // Counts placed pillars only, so a skipped one leaves no gap in the names and the colours
      // still alternate.
      ++n;
    }
  }
  return root;
}

// The object is created even when the stage has no guide spacing, because the run pages are handed
// its path in either case. It starts inactive.
Json guideLine(const Track& track) {
  const StageDescription& st = track.stage();
  Json root = scene::object("GuideLine");
  root["active"] = false;
  if (!st.guideSpacing) return root;
  Json points = Json::array();
  // The first marker comes one full spacing after the start, and the loop stops short of the
  // ending, so neither spot has a marker. The spacing must be positive.
  const double from = track.distanceAt(track.startTime()) + *st.guideSpacing;
  const double to = track.distanceAt(track.time(st.end.ending));
  bool plusX = true;
  size_t n = 0;
  const auto& segs = track.segments();
  for (double s = from; s < to; s += *st.guideSpacing, ++n) {
    size_t i = 0;
    while (i + 1 < segs.size() && segs[i + 1].startDistance <= s) ++i;
    const Segment& seg = segs[i];
    // The tolerance keeps rounding noise on a heading along z from counting as a move towards -x.
    // Once cleared, the flag stays false for the rest of the path and is what the component gets
    // as "target".
    if (seg.forward.x < -1e-3f) plusX = false;
    // Set a little behind the line in the cross direction: the guide line counts a marker as
    // ahead while it is further in x or in z than the runner, and the runner's line wanders by a
    // frame's travel around the planned one.
    const Vec3 behind(-std::fabs(seg.forward.z) * (plusX ? 1.0f : -1.0f), 0,
                      -std::fabs(seg.forward.x));
    // For a segment along +z with plusX set, the marker moves 0.4 towards -x; for one along +x it
    // moves 0.4 towards -z.
    const Vec3 at =
        seg.start + seg.forward * static_cast<float>(s - seg.startDistance) + behind * 0.4f;
    Json m =
        meshChild(numbered("Guide", n), at + Vec3(0, 0.03f, 0), seg.heading,
                  Vec3(0.45f, 0.05f, 0.45f), Vec4(0.4f, 1, 0.9f, 1), Vec4(0.2f, 0.6f, 0.5f, 1));
    m["active"] = false;
    scene::add(root, "children", std::move(m));
    // The list holds full paths, so the name built here must be the same as the child's name
    // above.
    points.push_back(std::string(kGuideLinePath) + "/" + numbered("Guide", n));
  }
  scene::add(
      root, "components",
      scene::component("HelpLineManager",
                       {{"pointsList", points}, {"MainLine", kRunnerPath}, {"target", plusX}}));
  return root;
}

}  // namespace

// Assembles the file from the helpers above. The set pieces are planned first because their
// results are spread over several objects: the spectrum on the music, the sky, the two
// MainLineInit fields and their own root.
scene::Json writeStageScene(const Track& track, const Solids& solids,
                            const TemplateSource& templates) {
  using scene::Json;
  const StageDescription& st = track.stage();
  SetPieceScene pieces = planSetPieces(track, solids, templates);
  Json out = Json::object();
  out["name"] = st.scene;
  const Look& l = st.look;
  out["settings"] = Json{{"fog", l.fog},
                         {"fogDensity", l.fogDensity},
                         {"fogColor", scene::color(l.fogColor)},
                         {"ambient", scene::color(l.ambient)},
                         {"clearColor", scene::color(l.clearColor)}};
  // A reference into out, so each push below goes straight into the returned scene. The order of
  // the pushes is the order of creation and should not be changed lightly.
  Json& objs = out["objects"] = Json::array();

  Json music = scene::object("Music");
  scene::add(music, "components",
             scene::component("AudioSource",
                              {{"clip", "music/" + st.music + ".ogg"}, {"playOnAwake", false}}));
  if (pieces.spectrum) scene::add(music, "components", scene::component("AudioVisable"));
  objs.push_back(std::move(music));
  if (pieces.sky) objs.push_back(std::move(*pieces.sky));

  Json sun = scene::object("Sun", Vec3(0, 30, 0), l.sunRotation);
  scene::add(sun, "components",
             scene::component("Light", {{"type", "directional"},
                                        {"color", scene::color(l.sunColor)},
                                        {"intensity", l.sunIntensity}}));
  objs.push_back(std::move(sun));
  Json lamps = scene::object("Lamps");
  for (size_t i = 0; i < l.lights.size(); ++i) {
    const PointLight& p = l.lights[i];
    const Pose at = track.poseAt(track.time(p.beat));
    // Offsets work as for the effects: x to the right of the path, y up and z along the heading at
    // the lamp's beat.
    const Vec3 where = at.position + bc::rightOf(bc::eulerToQuat(at.heading)) * p.offset.x +
                       Vec3(0, p.offset.y, 0) + at.forward * p.offset.z;
    Json o = scene::object(numbered("Lamp", i), where);
    scene::add(o, "components",
               scene::component("Light", {{"type", "point"},
                                          {"color", scene::color(p.color)},
                                          {"intensity", p.intensity},
                                          {"range", p.range}}));
    scene::add(lamps, "children", std::move(o));
  }
  objs.push_back(std::move(lamps));

  Json init = scene::object("MainLineInit");
  Json initFields{{"stageFlg", -1}};
  // An empty path is left out altogether instead of being written as an empty string.
  if (!pieces.obj1.empty()) initFields["obj1"] = pieces.obj1;
  if (!pieces.obj2.empty()) initFields["obj2"] = pieces.obj2;
  scene::add(init, "components", scene::component("MainLineInit", initFields));
  objs.push_back(std::move(init));
  objs.push_back(runner(track));

  // A separate object that carries the follow behaviour and names the camera it moves. Its path is
  // also what the ending trigger receives as MainCar.
  Json rig = scene::object("CameraRig");
  scene::add(rig, "components", scene::component("Follow", {{"carmeraObj", kCameraPath}}));
  objs.push_back(std::move(rig));
  // The offset is added to the path's floor-level pose, without the lift the runner's own position
  // has.
  Json cam =
      scene::object("MainCamera", track.poseAt(track.startTime()).position + st.camera.offset,
                    st.camera.rotation);
  cam["tag"] = "MainCamera";
  scene::add(
      cam, "components",
      scene::component("Camera", {{"fieldOfView", st.camera.fieldOfView}, {"farPlane", 500}}));
  objs.push_back(std::move(cam));

  objs.push_back(trackObjects(track, solids));
  objs.push_back(scenery(track, solids));
  objs.push_back(std::move(pieces.root));
  objs.push_back(markers(track, st.floor.width));
  objs.push_back(guideLine(track));
  // The length of the stage's first beat, measured as a time difference because beats need not be
  // evenly spaced; at 120 beats a minute it is 0.5 s.
  const double beat = track.time(st.startBeat + 1) - track.time(st.startBeat);
  objs.push_back(runPagesCanvas(st, kGuideLinePath, beat));
  return out;
}

namespace {
// Six decimals are far below a frame's travel; the file stays readable.
void tidyNumbers(scene::Json& j) {
  // Integers, strings and booleans are left alone; arrays and objects are walked in place. A value
  // of 1.23456789 becomes 1.234568.
  if (j.is_number_float()) {
    const double v = std::round(j.get<double>() * 1e6) / 1e6;
    // Rounding a tiny negative such as -0.0000002 gives -0.0, which compares equal to zero and is
    // replaced here so that no "-0.0" reaches the file.
    j = v == 0 ? 0.0 : v;
    return;
  }
  if (j.is_array() || j.is_object())
    for (auto& x : j) tidyNumbers(x);
}
}  // namespace

// The track comes first because the solids are planned from it, and both must exist before the
// scene is written. Rounding comes last, so all planning works at full precision.
scene::Json buildStage(const StageDescription& stage, const BeatTimes& beats,
                       const TemplateSource& templates) {
  try {
    Track track(stage, beats);
    const Solids solids = planSolids(track);
    scene::Json out = writeStageScene(track, solids, templates);
    tidyNumbers(out);
    return out;
  } catch (const DescriptionError& e) {
    // Adds the description's file name in front of the field and reason. Exceptions of other kinds
    // pass through unchanged.
    throw std::runtime_error(stage.file + ": " + e.what());
  }
}

// The directory is captured by value, so the returned source may outlive the argument. Nothing is
// cached: each call opens and parses the file again.
TemplateSource templatesIn(const std::filesystem::path& assetDir) {
  return [assetDir](const std::string& name) -> std::optional<scene::Json> {
    const auto file = assetDir / "templates" / (name + ".json");
    std::ifstream in(file);
    // A file that cannot be opened counts as "no such template" and is left to the caller, whereas
    // one that opens but holds bad JSON throws.
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    // The limits are checked on the raw text before the parser sees it; an empty result means the
    // text may be parsed.
    if (std::string why = bc::jsonLimitError(text); !why.empty())
      throw std::runtime_error(file.string() + ": malformed JSON: " + why);
    try {
      return scene::Json::parse(text);
    } catch (const std::exception& e) {
      throw std::runtime_error(file.string() + ": not valid JSON: " + e.what());
    }
  };
}

// Tests for existence only and does not open the files, so a malformed template is found later,
// when it is read. The first missing file ends the check.
void checkTemplates(const StageDescription& stage, const std::filesystem::path& assetDir) {
  auto need = [&](const std::string& name, const std::string& field) {
    if (!std::filesystem::exists(assetDir / "templates" / (name + ".json")))
      throw std::runtime_error(stage.file + ": " + field + ": no template '" + name + "' in " +
                               (assetDir / "templates").string());
  };
  need(stage.car, "car");
  need(stage.clickEffect, "clickEffect");
  // The hint sign is needed only by hint markers, so a stage without hints may leave it unset.
  if (!stage.hints.empty()) need(stage.hintSign, "hintSign");
  for (size_t i = 0; i < stage.effects.size(); ++i)
    need(stage.effects[i].effect, "effects[" + std::to_string(i) + "].effect");
  // The run pages' pictures are not the author's choice; a missing one is the game's fault.
  for (const char* icon : {kStarIcon, kEnergyIcon, kDiamondIcon, kHeartIcon, kHomeIcon})
    if (!std::filesystem::exists(assetDir / icon))
      throw std::runtime_error(std::string("run pages: no picture ") + (assetDir / icon).string());
}

}  // namespace stagebuilder
