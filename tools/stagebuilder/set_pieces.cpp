/*
 * Turns the set-piece entries of a stage into a scene tree: one trigger volume with its script for
 * each entry that isn't an ambient loop, and the pieces those scripts move. Placer reads the
 * entries in order and collects pieces and volumes. checkPieces() then replays the motions and
 * gives each piece its group, and run() sorts the pieces under Pieces, Hide2 and Hide1
 * accordingly. Since the group is part of a piece's path, scripts first hold placeholders such as
 * "@piece:name", which fixPaths() replaces last. The optional spectrum bars go through the same
 * checks, while the sky is returned apart.
 */
#include "stagebuilder/set_pieces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "platform/math/euler.h"
#include "stagebuilder/json_node.h"
#include "stagebuilder/set_piece_checks.h"
#include "stagebuilder/set_piece_rules.h"

namespace stagebuilder {

namespace {

using SJ = scene::Json;

// --- reading the entries ---

[[noreturn]] void fail(const std::string& path, const std::string& reason) {
  // Marked noreturn, so callers can use it in the middle of a check without a return after it.
  throw DescriptionError(path, reason);
}

// Shorthands over the description's one reader (json_node.h) for values met by path.
const Json& need(const Json& j, const char* key, const std::string& path) {
  return Node(j, path)[key].json();
}

void known(const Json& j, std::initializer_list<const char*> keys, const std::string& path) {
  Node(j, path).object(keys);
}

double number(const Json& j, const std::string& path) {
  return Node(j, path).number();
}

Vec3 vec3(const Json& j, const std::string& path) {
  return Node(j, path).vec3();
}

Vec4 color(const Json& j, const std::string& path) {
  return Node(j, path).color();
}

// Pads to at least two digits: "SP" with 3 gives "SP03", with 120 "SP120".
std::string numbered(const char* prefix, size_t i) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s%02zu", prefix, i);
  return buf;
}

// Collects the pieces and volumes of one stage while it walks the entries. placeAll() appends to
// both lists, so an instance serves for one call of run() or viewTimes(), not several. Track,
// solids and templates are held by reference and have to outlive it.
class Placer {
 public:
  Placer(const Track& track, const Solids& solids, const TemplateSource& templates)
      : track_(track), solids_(solids), templates_(templates), st_(track.stage()) {}

  void placeAll() {
    for (size_t i = 0; i < st_.setPieces.size(); ++i) {
      const size_t first = pieces_.size();
      place(i, st_.setPieces[i]);
      // An entry may add no piece or many, so the index is written to all that were added since
      // the size was noted. Spectrum bars come later and keep -1.
      for (size_t k = first; k < pieces_.size(); ++k) pieces_[k].entry = static_cast<int>(i);
    }
  }

  std::vector<double> viewTimes() {
    placeAll();
    checkPieces(track_, solids_, pieces_);  // times the motions too
    return timeInView(track_, solids_, pieces_, st_.setPieces.size());
  }

  SetPieceScene run() {
    SetPieceScene out;
    out.root = scene::object("SetPieces");
    placeAll();
    // Comes before checkPieces() so that the bars are checked and grouped like the other pieces.
    if (!st_.spectrum.is_null()) spectrum(st_.spectrum, out);
    if (!st_.sky.is_null()) out.sky = sky(st_.sky);
    checkPieces(track_, solids_, pieces_);

    SJ shown = scene::object("Pieces"), hide2 = scene::object("Hide2"),
       hide1 = scene::object("Hide1");
    for (Piece& p : pieces_) {
      // A copy, not a move: fixPaths() still goes through pieces_, and a piece in an anchor is
      // placed by adding its anchor, which already holds the wrapper.
      SJ o = p.anchor ? *p.anchor : p.object;
      scene::add(p.group == 1 ? hide1 : p.group == 2 ? hide2 : shown, "children", std::move(o));
    }
    // Read before Hide1 is moved into Hide2, because afterwards Hide2 would have a child in either
    // case and hide1 would be empty.
    const bool any1 = hide1.contains("children"), any2 = hide2.contains("children");
    // Hide1 sits inside Hide2, so hiding Hide2 for checkpoint 2 takes along the pieces that are
    // hidden from checkpoint 1 on.
    if (any1) scene::add(hide2, "children", std::move(hide1));
    for (SJ& v : volumes_) scene::add(out.root, "children", std::move(v));
    scene::add(out.root, "children", std::move(shown));
    scene::add(out.root, "children", std::move(hide2));
    if (any1) out.obj1 = std::string(kSetPiecesPath) + "/Hide2/Hide1";
    // Group 1 pieces alone are enough to need this path, since their group hangs under Hide2.
    if (any1 || any2) out.obj2 = std::string(kSetPiecesPath) + "/Hide2";
    // The paths the scripts hold were written before the groups were known.
    fixPaths(out.root);
    return out;
  }

 private:
  // The runner's music time at a beat or at a given time.
  double timeOf(const Json& j, const std::string& path, double fallback) const {
    if (j.contains("beat") && j.contains("seconds")) fail(path, "give a beat or seconds, not both");
    if (j.contains("beat"))
      return checkedTime(track_.time(number(j["beat"], path + ".beat")), path);
    if (j.contains("seconds")) return checkedTime(number(j["seconds"], path + ".seconds"), path);
    return fallback;
  }
  double checkedTime(double t, const std::string& path) const {
    // Both ends of the stage are allowed.
    if (t < track_.startTime() || t > track_.endTime())
      fail(path, "lies outside the stage (before its start or past its runway)");
    return t;
  }

  // The point right, up and forward of the track at a music time.
  Vec3 trackPoint(double t, Vec3 offset) const {
    const Pose p = track_.poseAt(t);
    // Right and forward follow the track, but up is the world's y. An offset of (4, -0.5, 0) is
    // four units to the right and half a unit below the track point, on any heading.
    return p.position + bc::rightOf(bc::eulerToQuat(p.heading)) * offset.x + Vec3(0, offset.y, 0) +
           p.forward * offset.z;
  }
  float yawAt(double t) const { return track_.poseAt(t).heading.y; }

  double volumeTimeOf(const Json& e, const std::string& path) const {
    // Adds up the three yes/no answers, so both none and more than one of them end in the same
    // message.
    int given = e.contains("beat") + e.contains("seconds") + e.contains("beforeTurn");
    if (given != 1) fail(path, "give the volume's place as one of beat, seconds or beforeTurn");
    if (e.contains("beforeTurn")) {
      const Json& b = e["beforeTurn"];
      const std::string bp = path + ".beforeTurn";
      known(b, {"turn", "beats"}, bp);
      const Json& k = need(b, "turn", bp);
      // The order matters: the type is checked before the value is read, and a negative value is
      // refused before the conversion to size_t, where it would become a huge index. With three
      // turns, 0 to 2 pass.
      if (!k.is_number_integer() || k.get<long long>() < 0 || k.get<size_t>() >= st_.turns.size())
        fail(bp + ".turn", "names no turn of the stage");
      // The turn list holds beats, so the subtraction is done before the conversion to time: a
      // turn at beat 64 with "beats" 4 puts the volume at beat 60, whatever the tempo does in
      // between.
      return checkedTime(
          track_.time(st_.turns[k.get<size_t>()] - number(need(b, "beats", bp), bp + ".beats")),
          bp);
    }
    // The fallback 0 is never used: at this point either beat or seconds is known to be there.
    return timeOf(e, path, 0);
  }

  // A field value as the script gets it: {"beats": n} is seconds at the volume's tempo,
  // {"offset": [...] (, "beat")} a world position on the track, "#RRGGBB" a colour.
  SJ fieldValue(const Json& v, const std::string& path, double at) const {
    // Counted from the volume's own beat, because the length of a beat may change along the track.
    // At a steady 120 beats a minute, 4 beats become 2 s.
    if (v.is_object() && v.contains("beats")) {
      known(v, {"beats"}, path);
      const double beat = beatAt(at), n = number(v["beats"], path + ".beats");
      return track_.time(beat + n) - track_.time(beat);
    }
    if (v.is_object() && v.contains("offset")) {
      known(v, {"offset", "beat", "seconds"}, path);
      // Without a beat or seconds of its own, the offset is taken at the volume's time.
      return scene::vec(trackPoint(timeOf(v, path, at), vec3(v["offset"], path + ".offset")));
    }
    if (v.is_object() && v.contains("piece")) {
      // A piece of another entry: "<entry name>.<field>".
      known(v, {"piece"}, path);
      // A value that isn't a string becomes empty text and fails at the missing dot. "Gate.Door"
      // turns into "@ref:Gate_Door", which matches the end of a piece name such as
      // "SP03_Gate_Door". For a piece of a list the index follows the field: "Gate.ObjList0".
      std::string ref = v["piece"].is_string() ? v["piece"].get<std::string>() : "";
      const size_t dot = ref.find('.');
      if (dot == std::string::npos) fail(path + ".piece", "expected \"<entry name>.<field>\"");
      ref[dot] = '_';
      return "@ref:" + ref;
    }
    if (v.is_object())
      fail(path, "expected a value, {\"beats\": n}, {\"offset\": [r, u, f]} or {\"piece\": name}");
    // A string that is no colour falls through and is passed on as plain text.
    if (v.is_string())
      if (auto c = hexColor(v.get<std::string>())) return scene::color(*c);
    if (v.is_array()) {
      // Each element is converted by itself, so a list can mix offsets, colours and plain values.
      SJ out = SJ::array();
      for (size_t i = 0; i < v.size(); ++i)
        out.push_back(fieldValue(v[i], path + "[" + std::to_string(i) + "]", at));
      return out;
    }
    return SJ::parse(v.dump());
  }
  // The (fractional) beat of a music time.
  double beatAt(double t) const {
    // Halves the range 60 times, which leaves far less than a millionth of a beat. It relies on
    // time growing with the beat, and it can't return anything below 0 or above 100000.
    double lo = 0, hi = 100000;
    for (int i = 0; i < 60; ++i) {
      const double mid = (lo + hi) / 2;
      (track_.time(mid) < t ? lo : hi) = mid;
    }
    return lo;
  }

  // Makes the child that is seen, from a template or from a mesh with a material. The wrapper
  // around it is built in piece().
  SJ visual(const Json& p, const std::string& path, Vec3 offset, Vec3 rotation) {
    SJ v;
    if (p.contains("template")) {
      const std::string name = p["template"].get<std::string>();
      // An unset template source counts as one that knows no template, so naming one fails with
      // the message below.
      std::optional<SJ> t = templates_ ? templates_(name) : std::nullopt;
      if (!t) fail(path + ".template", "no template '" + name + "'");
      v = *t;
      v["name"] = "Body";
    } else {
      v = scene::object("Body");
      SJ fields{{"mesh", p.value("mesh", "cube")},
                {"color", scene::color(p.contains("color") ? color(p["color"], path + ".color")
                                                           : Vec4(0.8f, 0.8f, 0.8f, 1))}};
      if (p.contains("emission")) fields["emission"] = scene::color(color(p["emission"], path));
      if (p.contains("texture")) fields["texture"] = p["texture"].get<std::string>();
      if (p.contains("textureScale"))
        fields["textureScale"] =
            SJ::array({p["textureScale"][0].get<float>(), p["textureScale"][1].get<float>()});
      scene::add(v, "components", scene::component("MeshRenderer", fields));
      if (p.contains("size")) v["scale"] = scene::vec(vec3(p["size"], path + ".size"));
    }
    // Written when it isn't zero, so a template keeps its own position or rotation otherwise. A
    // value given here replaces the template's and isn't added to it.
    if (offset != Vec3(0)) v["position"] = scene::vec(offset);
    if (rotation != Vec3(0)) v["rotation"] = scene::vec(rotation);
    if (p.contains("components"))
      for (const Json& c : p["components"]) scene::add(v, "components", SJ::parse(c.dump()));
    return v;
  }

  // One piece of an entry: its wrapper, where it starts and where the class sends it.
  Piece piece(const Json& p, const std::string& path, const std::string& name, const Role& role,
              size_t index, double volumeTime, const ClassRule& rule, SJ& fields) {
    // The fields parameter is both read and written: durations and rises come from it, and the
    // targets of this piece are put into it for the script.
    known(p,
          {"template", "mesh", "size", "color", "emission", "texture", "textureScale", "components",
           "beat", "seconds", "offset", "rotation", "to", "toRotation", "pivot", "light", "body",
           "active", "revive"},
          path);
    Piece out;
    out.where = path;
    out.name = name;
    out.kind = role.kind;
    // A script that sits on its piece has no volume to wait for, so its motion counts as running
    // from the load on.
    out.volumeTime = rule.onPiece ? -std::numeric_limits<double>::infinity() : volumeTime;
    // A beat or seconds on the piece changes where it stands, not when it moves; the motion still
    // starts from the volume's time.
    const double t = timeOf(p, path, volumeTime);
    const Vec3 place =
        trackPoint(t, p.contains("offset") ? vec3(p["offset"], path + ".offset") : Vec3(0));
    // The author's rotation is relative to the track: the yaw at the piece's place is added, so
    // zero means facing along the track.
    const Vec3 rot = (p.contains("rotation") ? vec3(p["rotation"], path + ".rotation") : Vec3(0)) +
                     Vec3(0, yawAt(t), 0);
    // "pivot": where the visual sits inside the wrapper, so a turn hinges at the wrapper's origin.
    const Vec3 pivot = p.contains("pivot") ? vec3(p["pivot"], path + ".pivot") : Vec3(0);
    if (p.contains("revive")) {
      out.revive = p["revive"].get<std::string>();
      if (out.revive != "auto" && out.revive != "hide" && out.revive != "keep")
        fail(path + ".revive", "expected \"auto\", \"hide\" or \"keep\"");
    }
    const bool hasTo = p.contains("to");
    // The target is measured at the same track time as the start, so "offset" and "to" share one
    // frame and differ by the motion alone.
    const Vec3 to = hasTo ? trackPoint(t, vec3(p["to"], path + ".to")) : place;
    // Besides the two moves, a target is accepted for a loop between world places, which can be
    // shifted in the same way as a fixed move. A local loop has its step from the class.
    if (hasTo && role.kind != Kind::MoveTo && role.kind != Kind::MoveFixed &&
        !(role.kind == Kind::PingPong && rule.onPiece && !rule.localLoop))
      fail(path + ".to", std::string("the class moves this piece by its own rule; ") +
                             "a target is not the author's here");
    // The ice is exempt because without a target it rises by its addHeight field.
    if (!hasTo && role.kind == Kind::MoveTo && std::string(rule.name) != "Stage2IceFloatManager")
      fail(path, "needs \"to\": where the piece ends");

    Vec3 childOffset = pivot;
    Vec3 childRotation(0);
    out.start = place;
    out.rotStart = out.rotEnd = rot;
    out.duration = role.time;
    // The fields have been converted by now, so a duration written as {"beats": 4} is already in
    // seconds.
    if (role.timeField && fields.contains(role.timeField))
      out.duration = fields[role.timeField].get<float>();
    out.ease = role.ease;
    // With a volume at 20 s, no delay and an interval of 0.5 s, piece 3 starts at 21.5 s.
    out.moveAt = volumeTime + role.delay + role.interval * static_cast<double>(index);

    switch (role.kind) {
      case Kind::MoveFixed:
      case Kind::PingPong: {
        if (role.kind == Kind::PingPong && rule.localLoop) {
          // A local loop: the anchor stands at the place, the wrapper moves inside it.
          out.end = place + role.by;
          break;
        }
        // The class sends the wrapper to a fixed world place: the visual is offset in it so that
        // it ends where the author wants it; the axes the class leaves alone keep their value.
        out.rotStart = out.rotEnd = Vec3(0);
        childRotation = rot;
        childOffset = Vec3(0);
        // Say the class sends x to 0 and the author wants the piece to go from 10 to 14. The
        // visual is shifted by 14, the wrapper starts at 10 - 14 = -4 and ends at 0, and the
        // visual is seen going from 10 to 14.
        for (int a = 0; a < 3; ++a)
          if (hasTo && role.fixes[static_cast<size_t>(a)]) childOffset[a] = to[a] - role.fixedAt[a];
        out.start = place - childOffset;
        out.end = out.start;
        for (int a = 0; a < 3; ++a)
          if (role.fixes[static_cast<size_t>(a)]) out.end[a] = role.fixedAt[a];
        // Start and target are compared in world coordinates. For a class that fixes z alone, a
        // forward step passes where the track runs along z but not where it runs along x. A
        // thousandth of a unit is allowed for rounding.
        if (hasTo)
          for (int a = 0; a < 3; ++a)
            if (!role.fixes[static_cast<size_t>(a)] && std::fabs(to[a] - place[a]) > 1e-3f)
              fail(path + ".to", "this class moves the piece along its fixed axes only");
        break;
      }
      case Kind::MoveTo: {
        if (std::string(rule.name) == "Stage2IceFloatManager") {
          // A target height sends the ice there; without one it rises by addHeight.
          if (hasTo) {
            // The same field has two meanings: with addFlg false, addHeight is the world height to
            // reach; with true, it is the rise from the start.
            fields["addFlg"] = false;
            fields["addHeight"] = to.y;
            out.end = Vec3(place.x, to.y, place.z);
          } else {
            const float rise = fields.contains("addHeight") ? fields["addHeight"].get<float>() : 0;
            fields["addFlg"] = true;
            out.end = place + Vec3(0, rise, 0);
          }
          // The piece moves straight up or down in both cases, so from here on it is treated as a
          // step and no longer as a MoveTo.
          out.kind = Kind::MoveBy;
          break;
        }
        out.end = to;
        if (role.heightTarget) {
          out.end = Vec3(place.x, to.y, place.z);
          fields[role.target] = to.y;
        } else if (role.list) {
          // place() empties this list before the first piece, so target j lands beside piece j.
          fields[role.target].push_back(scene::vec(to));
        } else {
          fields[role.target] = scene::vec(to);
        }
        if (role.rotationTarget) {
          // The target rotation gets the track's yaw like the start rotation does; without
          // toRotation the piece ends up facing along the track.
          const Vec3 tr =
              (p.contains("toRotation") ? vec3(p["toRotation"], path + ".toRotation") : Vec3(0)) +
              Vec3(0, yawAt(t), 0);
          fields[role.rotationTarget].push_back(scene::vec(tr));
          out.rotEnd = tr;
          out.turnsWhileMoving = true;
        }
        break;
      }
      case Kind::MoveBy: {
        Vec3 by = role.by;
        // Index 0 keeps the step, index 1 gets it negated on all three axes.
        if (role.alternate && index % 2) by = -by;
        // Replaces the y of the step; a field the entry leaves out means no rise.
        if (role.byHeightField)
          by.y = fields.contains(role.byHeightField) ? fields[role.byHeightField].get<float>() : 0;
        out.end = place + by;
        break;
      }
      case Kind::RotateTo: {
        out.end = place;
        // The author's rotation is relative to the track and goes into the script's field. The
        // class's own is a world rotation, so no yaw is added.
        if (role.target) {
          const Vec3 tr =
              (p.contains("toRotation") ? vec3(p["toRotation"], path + ".toRotation") : Vec3(0)) +
              Vec3(0, yawAt(t), 0);
          fields[role.target] = scene::vec(tr);
          out.rotEnd = tr;
        } else {
          out.rotEnd = role.fixedRotation;
        }
        break;
      }
      // Static, Fall and Follow pieces: the end is recorded as the start, because no target or
      // step describes where they go.
      default:
        out.end = place;
        break;
    }

    // Built after the switch because a fixed move changes the offset and rotation of the visual.
    SJ body = visual(p, path, childOffset, childRotation);
    meshBounds(body, glm::mat4(1), out.local);
    // A holder without a mesh would leave the box at its inverted starting limits. A cube of 0.2
    // around the origin gives it finite bounds, and drawn records that there is nothing to see.
    if (out.local.empty()) {
      out.drawn = false;
      out.local.add(Vec3(-0.1f));
      out.local.add(Vec3(0.1f));
    }

    // In a local loop the anchor holds the world place, so the wrapper starts at zero inside it
    // and keeps the rotation.
    SJ w = scene::object(name, rule.localLoop ? Vec3(0) : out.start, out.rotStart);
    if (p.contains("active") && !p["active"].get<bool>()) w["active"] = false;
    if (p.contains("light")) {
      const Json& l = p["light"];
      known(l, {"type", "color", "intensity", "range", "spotAngle"}, path + ".light");
      SJ lf{{"type", l.value("type", "point")}};
      if (l.contains("color")) lf["color"] = scene::color(color(l["color"], path + ".light.color"));
      for (const char* k : {"intensity", "range", "spotAngle"})
        if (l.contains(k)) lf[k] = l[k].get<float>();
      // The light is on the wrapper, not on the visual, so it moves with the piece but isn't
      // shifted by a pivot or by the offset of a fixed move.
      scene::add(w, "components", scene::component("Light", lf));
    }
    const bool falls = role.kind == Kind::Fall;
    if (falls || p.value("body", false)) {
      // A box around the visual: the stone rests on what it falls onto; a piece with a body enters
      // the volumes of scripts that react to any collider.
      scene::add(w, "components",
                 scene::component("BoxCollider", {{"center", scene::vec(out.local.center())},
                                                  {"size", scene::vec(out.local.half() * 2.0f)},
                                                  {"isTrigger", !falls}}));
      // Gravity is off at first, so a stone hangs in its place until its class switches it on.
      scene::add(w, "components", scene::component("Body", {{"useGravity", false}}));
    }
    if (rule.onPiece) scene::add(w, "components", scene::component(rule.name, SJ::object()));
    scene::add(w, "children", std::move(body));
    if (rule.localLoop) {
      SJ anchor = scene::object(name + "Anchor", place, Vec3(0));
      scene::add(anchor, "children", std::move(w));
      out.anchor = std::move(anchor);
    } else {
      out.object = std::move(w);
    }
    return out;
  }

  // Places one entry in a fixed order: time, fields, pieces with roles, other pieces, default
  // references, volume. Later steps read or add to the fields that earlier ones filled, so the
  // order can't be changed freely.
  void place(size_t i, const Json& e) {
    const std::string path = "setPieces[" + std::to_string(i) + "]";
    known(e, {"class", "name", "beat", "seconds", "beforeTurn", "volume", "fields", "pieces"},
          path);
    const Json& clsJ = need(e, "class", path);
    const std::string cls = clsJ.is_string() ? clsJ.get<std::string>() : "";
    const ClassRule* rule = ruleOf(cls);
    if (!rule) fail(path + ".class", "'" + cls + "' is no scenery class");
    // The index keeps names apart when two entries share a class or a name: entry 3 named "Gate"
    // becomes "SP03_Gate".
    const std::string base =
        numbered("SP", i) + "_" + (e.contains("name") ? e["name"].get<std::string>() : cls);

    double tv = 0;
    if (!rule->onPiece) {
      tv = volumeTimeOf(e, path);
    } else {
      // An ambient loop may leave out its time; its pieces are then placed relative to the start
      // of the track.
      tv = e.contains("beat") || e.contains("seconds") ? timeOf(e, path, 0) : track_.startTime();
      if (e.contains("volume") || e.contains("fields"))
        fail(path, "an ambient loop has no volume and no fields");
    }

    SJ fields = SJ::object();
    if (e.contains("fields")) {
      const Json& f = e["fields"];
      if (!f.is_object()) fail(path + ".fields", "expected an object");
      for (auto it = f.begin(); it != f.end(); ++it)
        fields[it.key()] = fieldValue(it.value(), path + ".fields." + it.key(), tv);
    }
    const Json empty = Json::object();
    const Json& ps = e.contains("pieces") ? e["pieces"] : empty;
    if (!ps.is_object()) fail(path + ".pieces", "expected an object of fields");
    // Looks for keys that match no role, before any piece is built: one also given in fields would
    // have two values, and an ambient loop has no script fields to take it.
    for (auto it = ps.begin(); it != ps.end(); ++it) {
      const auto role = std::find_if(rule->roles.begin(), rule->roles.end(),
                                     [&](const Role& r) { return it.key() == r.field; });
      if (role == rule->roles.end() && fields.contains(it.key()))
        fail(path + ".pieces." + it.key(), "is also given in fields");
      if (role == rule->roles.end() && rule->onPiece)
        fail(path + ".pieces." + it.key(), "an ambient loop has one piece, \"object\"");
    }
    // Goes by the roles of the class, not by the author's keys, so a missing required field is
    // noticed.
    for (const Role& role : rule->roles) {
      const std::string rp = path + ".pieces." + role.field;
      if (!ps.contains(role.field)) {
        if (!role.optional) fail(rp, "is required by " + cls);
        continue;
      }
      const Json& given = ps[role.field];
      // Catches both mistakes: a single piece where the class wants a list, and a list where it
      // wants one piece.
      if (role.list != given.is_array())
        fail(rp, role.list ? "expected a list of pieces" : "expected one piece");
      if (role.list) {
        // Starts the list and its parallel targets empty, replacing anything given for them in
        // fields, so that the index j means the same piece in all of them.
        fields[role.field] = SJ::array();
        if (role.target) fields[role.target] = SJ::array();
        if (role.rotationTarget) fields[role.rotationTarget] = SJ::array();
        for (size_t j = 0; j < given.size(); ++j) {
          const std::string name = base + "_" + role.field + std::to_string(j);
          pieces_.push_back(piece(given[j], rp + "[" + std::to_string(j) + "]", name, role, j, tv,
                                  *rule, fields));
          fields[role.field].push_back(pending(name));
        }
      } else {
        const std::string name = base + "_" + role.field;
        pieces_.push_back(piece(given, rp, name, role, 0, tv, *rule, fields));
        // The script of an ambient loop sits on the piece itself and needs no reference to it.
        if (!rule->onPiece) fields[role.field] = pending(name);
      }
    }
    // Pieces for plain fields of the script (a light, a shown or hidden object): they stay put.
    for (auto it = ps.begin(); it != ps.end(); ++it) {
      if (std::any_of(rule->roles.begin(), rule->roles.end(),
                      [&](const Role& r) { return it.key() == r.field; }))
        continue;
      const std::string name = base + "_" + it.key();
      // The still role has no target and no time, so a "to" is refused and the piece stays where
      // it was put.
      pieces_.push_back(
          piece(it.value(), path + ".pieces." + it.key(), name, still(""), 0, tv, *rule, fields));
      fields[it.key()] = pending(name);
    }
    // Nothing more to build: the script is already on the piece, so there is no volume.
    if (rule->onPiece) return;
    for (const auto& [field, target] : rule->references)
      if (!fields.contains(field)) fields[field] = target;

    const Pose p = track_.poseAt(tv);
    // With the centre 1.5 up and a height of 4, the default volume reaches from 0.5 below the
    // track point to 3.5 above it.
    Vec3 offset(0, 1.5f, 0);
    // Half a unit more than the floor on either side: a floor 5 wide gets a volume 6 wide.
    const float across = st_.floor.width + 1;
    Vec3 size(across, 4, rule->squareVolume ? across : 0.6f);
    std::optional<SJ> look;
    if (e.contains("volume")) {
      const Json& v = e["volume"];
      known(v, {"offset", "size", "piece"}, path + ".volume");
      if (v.contains("offset")) offset = vec3(v["offset"], path + ".volume.offset");
      if (v.contains("size")) size = vec3(v["size"], path + ".volume.size");
      if (v.contains("piece")) look = visual(v["piece"], path + ".volume.piece", Vec3(0), Vec3(0));
    }
    SJ o = scene::object(base, trackPoint(tv, offset), p.heading);
    scene::add(o, "components",
               scene::component("BoxCollider", {{"size", scene::vec(size)}, {"isTrigger", true}}));
    SJ script = scene::component(cls);
    for (auto& [k, val] : fields.items()) script[k] = val;
    scene::add(o, "components", std::move(script));
    // As a child of the volume object, the visible piece shares its place and heading.
    if (look) scene::add(o, "children", std::move(*look));
    volumes_.push_back(std::move(o));
  }

  // A reference to a piece, resolved once the piece's group is known.
  static std::string pending(const std::string& name) { return "@piece:" + name; }

  // Walks the whole tree and replaces the placeholder strings by scene paths; other strings stay
  // as they are. It has to run after checkPieces(), which settles the groups.
  void fixPaths(SJ& j) const {  // NOLINT(misc-no-recursion)
    if (j.is_string()) {
      const std::string s = j.get<std::string>();
      const bool byName = s.rfind("@piece:", 0) == 0, byRef = s.rfind("@ref:", 0) == 0;
      if (!byName && !byRef) return;
      // 7 and 5 are the lengths of "@piece:" and "@ref:".
      const std::string key = s.substr(byName ? 7 : 5);
      // A name has to match as a whole. A reference matches the end of a name after an underscore,
      // so "Gate_Door" finds "SP03_Gate_Door" but not "SP03_BigGate_Door". With several matches
      // the earliest piece is taken.
      for (const Piece& p : pieces_)
        if (byName ? p.name == key
                   : p.name.size() > key.size() &&
                         p.name.compare(p.name.size() - key.size(), key.size(), key) == 0 &&
                         p.name[p.name.size() - key.size() - 1] == '_') {
          const std::string& name = p.name;
          const char* group = p.group == 1   ? "/Hide2/Hide1/"
                              : p.group == 2 ? "/Hide2/"
                                             : "/Pieces/";
          // A piece of a local loop is one level deeper: the path goes through its anchor, as in
          // ".../SP04_SeaAnchor/SP04_Sea" for a piece named "SP04_Sea".
          j = std::string(kSetPiecesPath) + group + (p.anchor ? name + "Anchor/" : "") + name;
          return;
        }
      throw DescriptionError("setPieces", "no piece '" + key + "' for a reference");
    }
    if (j.is_array() || j.is_object())
      for (auto& x : j) fixPaths(x);
  }

  void spectrum(const Json& s, SetPieceScene& out) {
    const std::string path = "spectrum";
    known(s,
          {"beat", "side", "spacing", "size", "startScale", "scaleMultiplier", "color", "altColor"},
          path);
    const double t = timeOf(s, path, track_.startTime());
    const float side = s.contains("side") ? static_cast<float>(number(s["side"], path)) : 4;
    const float spacing =
        s.contains("spacing") ? static_cast<float>(number(s["spacing"], path)) : 1;
    const Vec3 size = s.contains("size") ? vec3(s["size"], path + ".size") : Vec3(0.6f, 1, 0.6f);
    const float startScale = s.contains("startScale") ? s["startScale"].get<float>() : 0.5f;
    const float mult = s.contains("scaleMultiplier") ? s["scaleMultiplier"].get<float>() : 5;
    const Vec4 c1 =
        s.contains("color") ? color(s["color"], path + ".color") : Vec4(0.3f, 1, 0.8f, 1);
    const Vec4 c2 = s.contains("altColor") ? color(s["altColor"], path) : c1;
    out.spectrum = true;
    for (int b = 0; b < 8; ++b) {
      Piece p;
      p.where = path;
      p.name = "SpectrumBar" + std::to_string(b);
      // The 3.5 centres the eight bars on the track point: bar 0 stands 3.5 spacings behind it and
      // bar 7 the same distance ahead.
      const Vec3 at = trackPoint(t, Vec3(side, -0.5f, (static_cast<float>(b) - 3.5f) * spacing));
      p.start = p.end = at;
      p.rotStart = p.rotEnd = Vec3(0, yawAt(t), 0);
      // The bar's base stays on the ground: its mesh sits above the scaled object's origin.
      SJ w = scene::object(p.name, at, p.rotStart, Vec3(size.x, startScale, size.z));
      scene::add(
          w, "components",
          scene::component("ParamCube",
                           {{"band", b}, {"startScale", startScale}, {"scaleMultiplier", mult}}));
      SJ body = scene::object("Body", Vec3(0, 0.5f, 0));
      scene::add(body, "components",
                 scene::component("MeshRenderer", {{"mesh", "cube"},
                                                   {"color", scene::color(b % 2 ? c2 : c1)},
                                                   {"emission", scene::color(c1 * 0.4f)}}));
      scene::add(w, "children", std::move(body));
      p.local.add(Vec3(-size.x / 2, 0, -size.z / 2));
      // The box is in world units, with the size already applied, and leaves room for the start
      // scale plus the multiplier: 0.5 + 5 = 5.5 high by default.
      p.local.add(Vec3(size.x / 2, startScale + mult, size.z / 2));
      p.object = std::move(w);
      // No volume starts the bars, so they count as there from the load on, like ambient loops.
      p.volumeTime = -std::numeric_limits<double>::infinity();
      pieces_.push_back(std::move(p));
    }
  }

  SJ sky(const Json& s) const {
    known(s, {"upper", "middle", "lower", "drift"}, "sky");
    SJ groups = SJ::array();
    // Pairs the short keys of the description with the group names in the sky profile.
    const std::pair<const char*, const char*> names[] = {{"upper", "SkyUpperColorKey"},
                                                         {"middle", "SkyMiddleColorKey"},
                                                         {"lower", "SkyLowerColorKey"}};
    for (const auto& [key, group] : names)
      if (s.contains(key))
        groups.push_back(SJ{
            {"name", group},
            {"keys",
             SJ::array({SJ{{"time", 0},
                           {"color", scene::color(color(s[key], std::string("sky.") + key))}}})}});
    SJ o = scene::object("Sky");
    scene::add(o, "components", scene::component("SkyController", {{"profile", groups}}));
    // Without drift the second script isn't added at all, as opposed to running at speed zero.
    if (s.contains("drift"))
      scene::add(
          o, "components",
          scene::component("ModifySkyAtRuntime", {{"speed", number(s["drift"], "sky.drift")}}));
    return o;
  }

  const Track& track_;
  const Solids& solids_;
  const TemplateSource& templates_;
  const StageDescription& st_;
  // In the order of the entries, then the spectrum bars. Kept whole until the paths are fixed,
  // since names, groups and anchors are looked up here.
  std::vector<Piece> pieces_;
  // Finished volume objects, kept aside until run() moves them into the root, ahead of the piece
  // groups.
  std::vector<SJ> volumes_;
};

}  // namespace

SetPieceScene planSetPieces(const Track& track, const Solids& solids,
                            const TemplateSource& templates) {
  return Placer(track, solids, templates).run();
}

// Places the stage anew with its own Placer, and checks it too, so a stage that breaks a rule
// throws here just as it does when planned.
std::vector<double> setPieceTimesInView(const Track& track, const Solids& solids,
                                        const TemplateSource& templates) {
  return Placer(track, solids, templates).viewTimes();
}

}  // namespace stagebuilder
