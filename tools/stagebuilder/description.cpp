/*
 * Turns a stage's JSON description into a StageDescription, checking values on the way.
 * loadDescription reads and parses the file, and parseDescription walks the root object section by
 * section through Node, which supplies the typed and range-checked reads. Small readers handle
 * shared shapes such as beats, headings, lists and ranges. Optional keys are guarded by has(), so
 * an omitted one usually leaves the default already in the struct, while keys read without that
 * guard have no fallback here. Rules that tie several values together are checked once those
 * values have been read.
 */
#include "stagebuilder/description.h"

#include "stagebuilder/json_node.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <tuple>
#include <utility>

#include "platform/json/json_reader.h"

namespace stagebuilder {

namespace {

// One range for every beat in the description, so a limit changed here applies to turns, lights,
// cameras and all the other marks.
double beat(const Node& n) {
  return n.number(0, 100000);
}

// "kind#amount" with kind 0, 1 or 2 and a whole amount; empty means no award.
void checkAward(const Node& n) {
  const std::string s = n.text();
  if (s.empty()) return;
  const size_t hash = s.find('#');
  // Without a '#', the whole text becomes the kind and the amount stays empty. "1" therefore
  // passes the kind test and fails the amount test, while "1#50" passes both.
  const std::string kind = s.substr(0, hash);
  const std::string amount = hash == std::string::npos ? "" : s.substr(hash + 1);
  if (kind != "0" && kind != "1" && kind != "2")
    n.fail("expected \"kind#amount\" with kind 0 (energy), 1 (diamonds) or 2 (revive hearts)");
  // Requiring digits throughout rules out signs and fractions, so "1#-5" and "1#2.5" are refused.
  if (amount.empty() || !std::all_of(amount.begin(), amount.end(), ::isdigit))
    n.fail("expected \"kind#amount\" with a whole amount");
}

void checkLightControl(const Node& n) {
  const std::string s = n.text();
  // The length is tested first, so the indexing that follows stays inside the string.
  if (s.size() != 3 || s[1] != '#' || (s[0] != '0' && s[0] != '1') || (s[2] != '0' && s[2] != '1'))
    n.fail("expected \"a#b\": lights on at the start (0 or 1) and switchable (0 or 1)");
}

// Shared by the stage headings and the changeVector of a mode, so both accept a yaw and nothing
// else.
Vec3 heading(const Node& n) {
  const Vec3 h = n.vec3();
  if (h.x != 0 || h.z != 0) n.fail("a heading turns about the vertical axis only: [0, yaw, 0]");
  return h;
}

void readFloor(const Node& n, Floor& f) {
  n.object({"width", "thickness", "color", "altColor", "fallDepth", "groundColor"});
  if (n.has("width")) f.width = static_cast<float>(n["width"].number(1.5, 20));
  if (n.has("thickness")) f.thickness = static_cast<float>(n["thickness"].number(0.1, 5));
  if (n.has("color")) f.color = n["color"].color();
  // Must come after color is read: without an altColor the floor gets one plain colour, whether
  // that colour came from the file or from the default.
  f.altColor = n.has("altColor") ? n["altColor"].color() : f.color;
  if (n.has("fallDepth")) f.fallDepth = static_cast<float>(n["fallDepth"].number(2, 100));
  if (n.has("groundColor")) f.groundColor = n["groundColor"].color();
}

// Overwrites only what the description gives, so l must arrive holding the defaults. The sun can
// be given in part as well, for example just its intensity.
void readLook(const Node& n, Look& l) {
  n.object({"fog", "fogDensity", "fogColor", "ambient", "clearColor", "sun", "lights"});
  if (n.has("fog")) l.fog = n["fog"].boolean();
  if (n.has("fogDensity")) l.fogDensity = static_cast<float>(n["fogDensity"].number(0, 1));
  if (n.has("fogColor")) l.fogColor = n["fogColor"].color();
  if (n.has("ambient")) l.ambient = n["ambient"].color();
  if (n.has("clearColor")) l.clearColor = n["clearColor"].color();
  if (n.has("sun")) {
    const Node s = n["sun"];
    s.object({"color", "intensity", "rotation"});
    if (s.has("color")) l.sunColor = s["color"].color();
    if (s.has("intensity")) l.sunIntensity = static_cast<float>(s["intensity"].number(0, 10));
    if (s.has("rotation")) l.sunRotation = s["rotation"].vec3();
  }
  if (n.has("lights")) {
    const Node list = n["lights"];
    list.list();
    for (size_t i = 0; i < list.size(); ++i) {
      const Node p = list.at(i);
      p.object({"beat", "offset", "color", "intensity", "range"});
      PointLight pl;
      // The beat is the one value a light cannot leave out; the others fall back to those of
      // PointLight.
      pl.beat = beat(p["beat"]);
      if (p.has("offset")) pl.offset = p["offset"].vec3();
      if (p.has("color")) pl.color = p["color"].color();
      if (p.has("intensity")) pl.intensity = static_cast<float>(p["intensity"].number(0, 10));
      if (p.has("range")) pl.range = static_cast<float>(p["range"].number(0.1, 1000));
      l.lights.push_back(pl);
    }
  }
}

// The numbers are a contract with easeOf in camera_path.cpp, which maps 0 to Linear, 1 to
// InOutQuad and anything else to OutExpo. A new ease has to be added in both places.
int easeType(const Node& n) {
  const std::string e = n.text();
  if (e == "linear") return 0;
  if (e == "easeInOutQuad") return 1;
  if (e == "easeOutExpo") return 2;
  // Control must not come back from fail(), since there is no value left to return.
  n.fail("expected \"linear\", \"easeInOutQuad\" or \"easeOutExpo\"");
}

// A missing key gives an empty vector, so callers need no has() test. Elements keep the order of
// the file, with no sorting, and `one` converts a single element. T cannot be deduced from the
// arguments, so each call names it.
template <class T, class Fn>
std::vector<T> readList(const Node& parent, const char* key, Fn&& one) {
  std::vector<T> out;
  if (!parent.has(key)) return out;
  const Node list = parent[key];
  list.list();
  for (size_t i = 0; i < list.size(); ++i) out.push_back(one(list.at(i)));
  return out;
}

// [lo, hi] with lo <= hi, each within the bounds.
std::pair<float, float> range(const Node& n, double lo, double hi) {
  // Both ends must lie within the limits. Equal ends are accepted, so [2, 2] fixes the value at 2.
  n.list();
  if (n.size() != 2) n.fail("expected [least, most]");
  const auto a = static_cast<float>(n.at(0).number(lo, hi));
  const auto b = static_cast<float>(n.at(1).number(lo, hi));
  if (a > b) n.fail("the least is more than the most");
  return {a, b};
}

Dressing readDressing(const Node& n) {
  n.object({"props", "spacing", "distance", "scale", "ground", "pulse", "particles"});
  Dressing dr;
  // Read without a has() test, and an empty list is refused just below: a dressing has to name at
  // least one template.
  const Node props = n["props"];
  props.list();
  for (size_t i = 0; i < props.size(); ++i) dr.props.push_back(props.at(i).text());
  if (dr.props.empty()) props.fail("name at least one template");
  // std::tie assigns both ends of a pair together, so a description replaces the whole range or
  // keeps both defaults.
  if (n.has("spacing")) std::tie(dr.spacingMin, dr.spacingMax) = range(n["spacing"], 1, 100);
  if (n.has("distance")) std::tie(dr.distanceMin, dr.distanceMax) = range(n["distance"], 0, 100);
  if (n.has("scale")) std::tie(dr.scaleMin, dr.scaleMax) = range(n["scale"], 0.05, 20);
  if (n.has("ground")) {
    const Node g = n["ground"];
    g.object({"color", "altColor", "drop"});
    // A ground block must give its color. It is stored before the next line dereferences it as the
    // fallback for altColor, so the order of the two lines matters.
    dr.groundColor = g["color"].color();
    dr.groundAltColor = g.has("altColor") ? g["altColor"].color() : *dr.groundColor;
    if (g.has("drop")) dr.groundDrop = static_cast<float>(g["drop"].number(0.05, 50));
  }
  if (n.has("pulse")) {
    const Node p = n["pulse"];
    p.object({"color", "every"});
    dr.pulseColor = p["color"].color();
    if (p.has("every")) dr.pulseEvery = p["every"].number(0.25, 64);
  }
  if (n.has("particles")) {
    const Node p = n["particles"];
    p.object({"count", "mesh", "color", "emission", "size", "velocity", "sway", "spin"});
    // The cast drops any fraction, so 12.7 becomes 12; the lower limit of 1 means the result
    // cannot reach 0.
    dr.particleCount = static_cast<int>(p["count"].number(1, 400));
    if (p.has("mesh")) {
      dr.particleMesh = p["mesh"].text();
      if (dr.particleMesh != "cube" && dr.particleMesh != "sphere" && dr.particleMesh != "quad")
        p["mesh"].fail("a particle is a \"cube\", \"sphere\" or \"quad\"");
    }
    if (p.has("color")) dr.particleColor = p["color"].color();
    if (p.has("emission")) dr.particleEmission = p["emission"].color();
    if (p.has("size")) dr.particleSize = p["size"].vec3();
    if (p.has("velocity")) dr.particleVelocity = p["velocity"].vec3();
    if (p.has("sway")) dr.particleSway = static_cast<float>(p["sway"].number(0, 20));
    if (p.has("spin")) dr.particleSpin = static_cast<float>(p["spin"].number(-2000, 2000));
  }
  return dr;
}

}  // namespace

// Builds the whole description from parsed JSON; `file` is just recorded in the result, and
// nothing is opened here. Checks that need the track's geometry are left to later stages, so a
// returned description is consistent in itself but not yet placed.
StageDescription parseDescription(const Json& j, const std::string& file) {
  const Node root(j, "");
  root.object(
      {"scene",      "title",       "music",        "tempo",    "startBeat",   "baseSpanTime",
       "speed",      "headings",    "startHeading", "start",    "floor",       "turns",
       "modes",      "checkpoints", "stars",        "slides",   "speedChange", "tilts",
       "cameras",    "camera",      "hints",        "effects",  "guideLine",   "obstacles",
       "decoration", "dressing",    "end",          "look",     "car",         "clickEffect",
       "hintSign",   "carousel",    "setPieces",    "spectrum", "sky",         "rest"});
  StageDescription d;
  d.file = file;
  d.scene = root["scene"].text();
  // "stage_01" passes, while "my stage" and "a/b" fail, which keeps spaces and path separators out
  // of the file name made from it.
  if (d.scene.empty() || !std::all_of(d.scene.begin(), d.scene.end(),
                                      [](char c) { return std::isalnum(c) || c == '_'; }))
    root["scene"].fail("a scene name is letters, digits and '_' (it names the scene file)");
  d.title = root["title"].text();
  d.music = root["music"].text();
  if (root.has("tempo")) d.tempo = root["tempo"].number(20, 400);
  if (root.has("startBeat")) d.startBeat = beat(root["startBeat"]);
  if (root.has("rest")) d.rest = root["rest"].boolean();
  if (root.has("baseSpanTime"))
    d.baseSpanTime = static_cast<float>(root["baseSpanTime"].number(-10, 10));
  d.speed = static_cast<float>(root["speed"].number(1, 60));

  if (root.has("headings")) {
    const Node h = root["headings"];
    h.object({"first", "second", "third"});
    // Once a headings block is present, first and second are both read; only third may be left
    // out.
    d.heading1 = heading(h["first"]);
    d.heading2 = heading(h["second"]);
    if (h.has("third")) d.heading3 = heading(h["third"]);
  }
  if (root.has("startHeading")) {
    const std::string s = root["startHeading"].text();
    if (s != "first" && s != "second")
      root["startHeading"].fail("expected \"first\" or \"second\"");
    // Stored as a flag: true for "first", false for "second". Without the key, the default of the
    // struct stands.
    d.startOnFirst = s == "first";
  }
  if (root.has("start")) d.start = root["start"].vec3();
  if (root.has("floor")) readFloor(root["floor"], d.floor);

  d.turns = readList<double>(root, "turns", [](const Node& n) { return beat(n); });
  d.modes = readList<ModeSwitch>(root, "modes", [](const Node& n) {
    n.object({"beat", "keepForward", "changeVector"});
    ModeSwitch m;
    m.beat = beat(n["beat"]);
    m.keepForward = n["keepForward"].boolean();
    if (n.has("changeVector")) m.changeVector = heading(n["changeVector"]);
    // Tested after both fields are read. With keepForward false, [0, 0, 0] fails because it would
    // turn nothing; with keepForward true, changeVector may be omitted.
    if (!m.keepForward && m.changeVector == Vec3(0))
      n.fail("a mode without keepForward needs a changeVector that turns");
    return m;
  });
  d.checkpoints = readList<double>(root, "checkpoints", [](const Node& n) {
    n.object({"beat"});
    return beat(n["beat"]);
  });
  // Counted on the finished list, so the error points at the list and not at one entry.
  if (d.checkpoints.size() > 2) root["checkpoints"].fail("a stage has checkpoints 1 and 2 at most");
  d.stars = readList<StarMark>(root, "stars", [](const Node& n) {
    n.object({"beat", "side"});
    StarMark s;
    s.beat = beat(n["beat"]);
    if (n.has("side")) s.side = static_cast<float>(n["side"].number(-10, 10));
    return s;
  });
  d.slides = readList<SlideSection>(root, "slides", [](const Node& n) {
    n.object({"start", "end"});
    SlideSection s{beat(n["start"]), beat(n["end"])};
    // The end must be strictly later: a section from beat 8 to beat 8 is refused, and the error is
    // attached to the end value.
    if (s.end <= s.start) n["end"].fail("a slide section ends after it starts");
    return s;
  });
  if (root.has("speedChange")) {
    const Node s = root["speedChange"];
    s.object({"beat"});
    d.speedChange = beat(s["beat"]);
  }
  d.tilts = readList<TiltMark>(root, "tilts", [](const Node& n) {
    n.object({"beat", "angle"});
    return TiltMark{beat(n["beat"]), static_cast<float>(n["angle"].number(-60, 60))};
  });
  d.cameras = readList<CameraSwitch>(root, "cameras", [](const Node& n) {
    n.object({"beat", "rotation", "time", "ease", "offset", "smoothTime"});
    CameraSwitch c;
    c.beat = beat(n["beat"]);
    c.rotation = n["rotation"].vec3();
    if (n.has("time")) c.time = static_cast<float>(n["time"].number(0, 30));
    if (n.has("ease")) c.changeType = easeType(n["ease"]);
    if (n.has("offset")) c.offset = n["offset"].vec3();
    if (n.has("smoothTime")) c.smoothTime = static_cast<float>(n["smoothTime"].number(0, 10));
    // The comparison is true when exactly one of the two is present. CameraPath applies them only
    // as a pair, so a lone value would have no effect there.
    if (c.offset.has_value() != c.smoothTime.has_value())
      n.fail("give offset and smoothTime together (the volume changes both or neither)");
    return c;
  });
  if (root.has("camera")) {
    const Node c = root["camera"];
    c.object({"offset", "rotation", "smoothTime", "fieldOfView"});
    // Each camera field is replaced on its own, so a description can change the offset and keep
    // the default rotation, damping and field of view.
    if (c.has("offset")) d.camera.offset = c["offset"].vec3();
    if (c.has("rotation")) d.camera.rotation = c["rotation"].vec3();
    if (c.has("smoothTime"))
      d.camera.smoothTime = static_cast<float>(c["smoothTime"].number(0, 10));
    if (c.has("fieldOfView"))
      d.camera.fieldOfView = static_cast<float>(c["fieldOfView"].number(10, 120));
  }
  d.hints = readList<HintMark>(root, "hints", [](const Node& n) {
    n.object({"beat", "showTime", "position", "rotation"});
    HintMark h;
    h.beat = beat(n["beat"]);
    h.showTime = static_cast<float>(n["showTime"].number(0, 10));
    if (n.has("position")) h.position = n["position"].vec3();
    if (n.has("rotation")) h.rotation = n["rotation"].vec3();
    return h;
  });
  d.effects = readList<EffectMark>(root, "effects", [](const Node& n) {
    n.object({"beat", "effect", "offset"});
    EffectMark e;
    e.beat = beat(n["beat"]);
    e.effect = n["effect"].text();
    if (n.has("offset")) e.offset = n["offset"].vec3();
    return e;
  });
  if (root.has("guideLine")) {
    const Node g = root["guideLine"];
    g.object({"spacing"});
    // A guideLine block exists for its spacing alone, so the value is read without a has() test.
    d.guideSpacing = static_cast<float>(g["spacing"].number(0.5, 100));
  }
  d.obstacles = readList<Obstacle>(root, "obstacles", [](const Node& n) {
    n.object({"beat", "ahead", "side", "size", "color"});
    Obstacle o;
    o.beat = beat(n["beat"]);
    if (n.has("ahead")) o.ahead = static_cast<float>(n["ahead"].number(-100, 100));
    if (n.has("side")) o.side = static_cast<float>(n["side"].number(-100, 100));
    if (n.has("size")) o.size = n["size"].vec3();
    if (n.has("color")) o.color = n["color"].color();
    // Runs on the final size, and a single bad axis is enough: [1, 0, 2] fails. Strict positivity
    // keeps flat boxes out.
    if (o.size.x <= 0 || o.size.y <= 0 || o.size.z <= 0) n["size"].fail("sizes must be positive");
    return o;
  });
  if (root.has("decoration")) {
    const Node n = root["decoration"];
    n.object({"spacing", "distance", "size", "color", "altColor"});
    // Filled in locally and stored in one go, so without the block d.decoration is left untouched.
    Decoration dec;
    if (n.has("spacing")) dec.spacing = static_cast<float>(n["spacing"].number(1, 1000));
    if (n.has("distance")) dec.distance = static_cast<float>(n["distance"].number(0, 1000));
    if (n.has("size")) dec.size = n["size"].vec3();
    if (n.has("color")) dec.color = n["color"].color();
    // Reads the already settled color, so a decoration without altColor uses a single colour.
    dec.altColor = n.has("altColor") ? n["altColor"].color() : dec.color;
    d.decoration = dec;
  }
  if (root.has("dressing")) d.dressing = readDressing(root["dressing"]);
  {
    // The end section is read without a has() test, unlike the optional blocks above, because a
    // stage needs both its trigger and its ending.
    const Node e = root["end"];
    e.object({"trigger", "ending", "door", "runway"});
    d.end.trigger = beat(e["trigger"]);
    d.end.ending = beat(e["ending"]);
    // Equal beats are refused too. CameraPath uses the trigger as the moment the camera stops
    // following, so the stretch from trigger to ending is seen from a fixed position.
    if (d.end.ending <= d.end.trigger)
      e["ending"].fail("the Ending volume comes after the EndingTrigger");
    if (e.has("runway")) d.end.runway = static_cast<float>(e["runway"].number(1, 60));
    if (e.has("door")) {
      const Node dn = e["door"];
      dn.object({"width", "height", "color"});
      Door door;
      if (dn.has("width")) door.width = static_cast<float>(dn["width"].number(0.5, 30));
      if (dn.has("height")) door.height = static_cast<float>(dn["height"].number(0.5, 30));
      if (dn.has("color")) door.color = dn["color"].color();
      // Set only when the door key is present. An empty door object still gives a door, with the
      // default size and colour.
      d.end.door = door;
    }
  }
  if (root.has("look")) readLook(root["look"], d.look);
  // Checked where they are placed (set_pieces.cpp): their beats and offsets need the track.
  if (root.has("setPieces")) d.setPieces = root["setPieces"].list().json();
  // Spectrum and sky are passed on as raw JSON. Their contents are not examined here, so errors
  // inside them have to be caught by whatever reads them later.
  if (root.has("spectrum")) d.spectrum = root["spectrum"].json();
  if (root.has("sky")) d.sky = root["sky"].json();
  if (root.has("car")) d.car = root["car"].text();
  if (root.has("clickEffect")) d.clickEffect = root["clickEffect"].text();
  if (root.has("hintSign")) d.hintSign = root["hintSign"].text();
  {
    // Read without a has() test, like the end section, and so is each of its keys: none of the
    // carousel values has a fallback.
    const Node c = root["carousel"];
    c.object({"index", "lightControl", "previewStart", "unlock", "commonAward", "firstAward"});
    d.carousel.index = c["index"].integer(0, 19);
    // The text is checked before it is stored, and stored unsplit, so later code can count on the
    // "a#b" form. The two awards below follow the same pattern with "kind#amount", where an empty
    // string is allowed too.
    checkLightControl(c["lightControl"]);
    d.carousel.lightControl = c["lightControl"].text();
    d.carousel.previewStart = static_cast<float>(c["previewStart"].number(0, 3600));
    d.carousel.unlock = c["unlock"].integer(0, 1000);
    checkAward(c["commonAward"]);
    d.carousel.commonAward = c["commonAward"].text();
    checkAward(c["firstAward"]);
    d.carousel.firstAward = c["firstAward"].text();
  }
  return d;
}

// Reads the file in one go, parses it and converts it. Each failure surfaces as a
// std::runtime_error whose message begins with the path, so a caller can print it as it is.
StageDescription loadDescription(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string error;
  const auto j = bc::parseJson(ss.str(), error);
  if (!j) throw std::runtime_error(path + ": " + error);
  // The two throws above sit outside the try block because they already name the path; inside it
  // they would carry the prefix twice.
  try {
    return parseDescription(*j, path);
  } catch (const std::exception& e) {
    // Description errors and whatever a reader let through alike: the file is named.
    throw std::runtime_error(path + ": " + e.what());
  }
}

}  // namespace stagebuilder
