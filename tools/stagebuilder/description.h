// Stage descriptions: the high-level form of a stage (assets/stages/*.json, format in README.md).
//
// parseDescription reads and checks the JSON on its own terms (types, ranges, known keys); whether
// the stage can be played (gaps between turns, where markers sit relative to taps) is decided by
// the track planner (track.h), which knows the beat times. Every error names the field as a path
// into the file ("turns[3]", "cameras[0].ease") so the author can find it.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/math/vec.h"

namespace stagebuilder {

using bc::Vec3;
using bc::Vec4;
using Json = nlohmann::json;

// A fault in a description: the field path and what is wrong with it.
class DescriptionError : public std::runtime_error {
 public:
  DescriptionError(std::string field, const std::string& reason)
      : std::runtime_error(field + ": " + reason), field_(std::move(field)) {}
  const std::string& field() const { return field_; }

 private:
  std::string field_;
};

struct ModeSwitch {
  double beat = 0;
  bool keepForward = true;
  Vec3 changeVector{0};
};

struct StarMark {
  double beat = 0;
  float side = 0;  // sideways offset from the track's centre line, + to the right of the heading
};

struct SlideSection {
  double start = 0;
  double end = 0;
};

struct TiltMark {
  double beat = 0;
  float angle = 0;
};

struct CameraSwitch {
  double beat = 0;
  Vec3 rotation{0};  // world Euler angles the camera turns to
  float time = 1;
  int changeType = 2;  // 0 linear, 1 easeInOutQuad, 2 easeOutExpo
  std::optional<Vec3> offset;
  std::optional<float> smoothTime;
};

struct HintMark {
  double beat = 0;
  float showTime = 0.5f;
  Vec3 position{0, 1.4f, 0};  // relative to the car body
  Vec3 rotation{-60, 0, 0};   // tipped back to face the camera above and behind
};

struct EffectMark {
  double beat = 0;
  std::string effect;  // template name
  Vec3 offset{0};      // right, up, forward of the track at the beat
};

struct Obstacle {
  double beat = 0;
  float ahead = 0;  // along the heading from the point of the beat
  float side = 0;
  Vec3 size{1, 1, 1};
  Vec4 color{0.3f, 0.3f, 0.3f, 1};
};

struct Decoration {
  float spacing = 10;  // track distance between two pieces on each side
  float distance = 5;  // from the centre line
  Vec3 size{1, 3, 1};
  Vec4 color{0.5f, 0.5f, 0.5f, 1};
  Vec4 altColor{0.6f, 0.6f, 0.6f, 1};
};

// The world along the track, written as data: props from the theme's templates on both sides at
// a steady rhythm, terrain under them, the road's pulse on the beat and the theme's particles.
struct Dressing {
  std::vector<std::string> props;          // templates, taken in turn (shuffled by place)
  float spacingMin = 6, spacingMax = 10;   // track distance between props on one side
  float distanceMin = 4, distanceMax = 8;  // from the centre line
  float scaleMin = 0.8f, scaleMax = 1.2f;
  // Terrain: a block of ground under each prop, its top `groundDrop` below the floor's top.
  std::optional<Vec4> groundColor;
  Vec4 groundAltColor{0, 0, 0, 1};
  float groundDrop = 0.35f;
  // The road glows on every `pulseEvery` beats from the start to the end.
  std::optional<Vec4> pulseColor;
  double pulseEvery = 1;
  // Particles: `particleCount` primitives of `particleMesh`, `particleSize` big, drifting by
  // `particleVelocity` with `particleSway`.
  int particleCount = 0;
  std::string particleMesh = "cube";
  Vec4 particleColor{1, 1, 1, 1};
  Vec4 particleEmission{0, 0, 0, 1};
  Vec3 particleSize{0.15f, 0.15f, 0.15f};
  Vec3 particleVelocity{0, -1.5f, 0};
  float particleSway = 0.5f;
  float particleSpin = 90;
};

struct PointLight {
  double beat = 0;
  Vec3 offset{0, 4, 0};  // right, up, forward of the track at the beat
  Vec4 color{1, 1, 1, 1};
  float intensity = 1;
  float range = 10;
};

struct Look {
  bool fog = false;
  float fogDensity = 0.01f;
  Vec4 fogColor{0.5f, 0.5f, 0.5f, 1};
  Vec4 ambient{0.35f, 0.35f, 0.4f, 1};
  Vec4 clearColor{0.1f, 0.1f, 0.15f, 1};
  Vec4 sunColor{1, 1, 1, 1};
  float sunIntensity = 1;
  Vec3 sunRotation{50, 30, 0};
  std::vector<PointLight> lights;
};

struct Floor {
  float width = 3;
  float thickness = 0.6f;
  Vec4 color{0.8f, 0.8f, 0.8f, 1};
  Vec4 altColor{0.7f, 0.7f, 0.7f, 1};  // every other piece, so the turns read at a glance
  float fallDepth = 6;                 // from the floor's top down to the Wall volume
  Vec4 groundColor{0.2f, 0.2f, 0.25f, 1};
};

struct Door {
  float width = 4;
  float height = 3;
  Vec4 color{0.5f, 0.3f, 0.2f, 1};
};

struct EndMarks {
  double trigger = 0;  // EndingTrigger: camera and steering freeze, the door opens
  double ending = 0;   // Ending: music stops, success page
  std::optional<Door> door;
  float runway = 4;  // seconds of straight floor after the Ending volume
};

struct CameraSetup {
  Vec3 offset{-3.5f, 19, -3.5f};
  Vec3 rotation{60, 45, 0};
  float smoothTime = 0.35f;
  float fieldOfView = 60;
};

// Per-stage entries of the home scene's carousel lists.
struct CarouselEntry {
  int index = 0;
  std::string lightControl = "0#1";
  float previewStart = 0;
  int unlock = 0;
  std::string commonAward;
  std::string firstAward;
};

struct StageDescription {
  std::string file;   // where it was read from, for messages
  std::string scene;  // scene name and file stem of the generated scene
  std::string title;
  std::string music;  // score name: music/<music>.ogg and music/<music>.beats
  std::optional<double> tempo;
  // A breather after a hard stage: the difficulty curve may dip here (tools/stagereport).
  bool rest = false;
  double startBeat = 0;
  float baseSpanTime = 0;
  float speed = 10;
  Vec3 heading1{0};
  Vec3 heading2{0, 90, 0};
  std::optional<Vec3> heading3;  // with moveTarget 1 it replaces the second heading
  bool startOnFirst = true;      // checkPoint0TargetInit
  Vec3 start{0};
  Floor floor;
  std::vector<double> turns;
  std::vector<ModeSwitch> modes;
  std::vector<double> checkpoints;  // beats of checkpoints 1 and 2
  std::vector<StarMark> stars;
  std::vector<SlideSection> slides;
  std::optional<double> speedChange;
  std::vector<TiltMark> tilts;
  std::vector<CameraSwitch> cameras;
  std::vector<HintMark> hints;
  std::vector<EffectMark> effects;
  std::optional<float> guideSpacing;
  std::vector<Obstacle> obstacles;
  std::optional<Decoration> decoration;
  std::optional<Dressing> dressing;
  EndMarks end;
  Look look;
  CameraSetup camera;
  std::string car = "Car0";
  std::string clickEffect = "ClickBurst";
  std::string hintSign = "HintSign";
  CarouselEntry carousel;
  // Scenery scripts with their volumes and pieces, the spectrum bars and the sky, as written;
  // set_pieces.h reads and places them.
  Json setPieces = Json::array();
  Json spectrum;
  Json sky;
};

// Reads a description; throws DescriptionError naming the field.
StageDescription parseDescription(const Json& j, const std::string& file);
// Reads and parses a file; errors carry the file name in front: "<file>: <field>: <reason>".
StageDescription loadDescription(const std::string& path);

// The speed MainLineSpeedChangeManager sets, in world units per second.
inline constexpr float kChangedSpeed = 14;

}  // namespace stagebuilder
