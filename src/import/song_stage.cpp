/*
 * Turns a song's beat grid into a layout of turns, slides and marks, and that layout into a stage.
 * layTurns picks turns from the sound and layTappedTurns from the player's taps; both finish in
 * placeEndAndMarks, which sets the end, checkpoints and stars. buildSongStage then writes the
 * layout and the theme's look as a description for the stage builder, and drops the entry a
 * refusal names before trying again. Layout positions are in beats, and the grid converts them to
 * seconds where a rule is about time.
 */
#include "import/song_stage.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <stdexcept>

#include "stagebuilder/beat_times.h"
#include "stagebuilder/description.h"
#include "stagebuilder/run_pages.h"
#include "stagebuilder/scene_writer.h"

namespace songs {

using Json = nlohmann::json;

namespace {

struct Density {
  int perBar;         // turns in a bar of four beats at most
  double minBeats;    // between two turns, in beats ...
  double minSeconds;  // ... and in seconds, whichever is longer
  bool halfBeats;     // attacks between the beats may carry turns
};

Density densityOf(Difficulty d) {
  switch (d) {
    case Difficulty::Easy:
      return {1, 2, 0.8, false};
    case Difficulty::Normal:
      return {2, 1, 0.45, false};
    case Difficulty::Hard:
      return {3, 0.5, 0.32, true};
  }
  return {2, 1, 0.45, false};
}

// The strongest attack within `window` seconds of t, 0 without one.
float attackAt(const BeatGrid& g, double t, double window) {
  // The binary search relies on the onsets being sorted by time.
  auto it = std::lower_bound(g.onsets.begin(), g.onsets.end(), t - window,
                             [](const Onset& o, double v) { return o.time < v; });
  float best = 0;
  for (; it != g.onsets.end() && it->time <= t + window; ++it) best = std::max(best, it->strength);
  return best;
}

// Both ends of the range count, but an attack of exactly `above` does not.
bool anyAttack(const BeatGrid& g, double from, double to, float above) {
  for (const Onset& o : g.onsets)
    if (o.time >= from && o.time <= to && o.strength > above) return true;
  return false;
}

// Room the stage needs: the first turn from beat 4 and 2 s on; the end two and four beats after
// the last turn, then the runway, all within the song.
struct Span {
  double firstTurn, lastTurn;
};

Span spanOf(const BeatGrid& g) {
  const double first = std::max(4.0, std::ceil((2.0 - g.first) / g.period));
  const double runwayBeats = std::ceil(4.5 / g.period);
  const double last = g.beatCount() - 1 - 4 - runwayBeats;
  return {first, last};
}

// Works everything out anew from the turns and slides, so it can be called again whenever one of
// them is removed. It also sorts the turns, which the code below and the indices in the builder's
// messages depend on.
void placeEndAndMarks(const BeatGrid& g, Layout& l) {
  std::sort(l.turns.begin(), l.turns.end());
  const Span span = spanOf(g);
  const double lastTurn = l.turns.empty() ? span.firstTurn : l.turns.back();
  // A last turn at 50.5 gives the trigger at 52 and the ending at 54. Without turns the earliest
  // allowed turn stands in.
  l.trigger = std::floor(lastTurn) + 2;
  l.ending = l.trigger + 2;

  // A checkpoint needs a clear beat before the next turn and must not sit in a slide.
  auto free = [&](double cp) {
    const double t = g.time(cp);
    for (double turn : l.turns) {
      // Seconds from the checkpoint to the turn, negative when the turn is already past. At 0.5 s
      // a beat, a turn from 0.15 s before to 0.45 s after the checkpoint rules the spot out.
      const double d = g.time(turn) - t;
      if (d > -std::max(0.15, 0.25 * g.period) && d < std::max(0.45, 0.5 * g.period)) return false;
    }
    for (const Slide& s : l.slides)
      if (cp >= s.start - 0.5 && cp <= s.end + 0.5) return false;
    return cp > span.firstTurn && cp < l.trigger - 1;
  };
  l.checkpoints.clear();
  // With fewer than six turns the stage gets no checkpoints.
  if (l.turns.size() >= 6) {
    const double a = l.turns.front(), b = l.turns.back();
    for (double part : {1.0 / 3, 2.0 / 3}) {
      // Targets snap to a quarter beat: turns from 8 to 100 put the first third at 38.67, which
      // becomes 38.75.
      const double target = std::round((a + (b - a) * part) * 4) / 4;
      // Searches outwards in quarter beats, the later spot before the earlier one at the same
      // distance. When nothing is free within 24 beats, this checkpoint is left out.
      for (double off = 0; off <= 24; off += 0.25) {
        if (free(target + off)) {
          l.checkpoints.push_back(target + off);
          break;
        }
        if (off > 0 && free(target - off)) {
          l.checkpoints.push_back(target - off);
          break;
        }
      }
    }
    // Both searches may settle on the same spot. unique removes only neighbours, so the sort comes
    // first; quarter beats are exact in a double, so equal spots compare equal.
    std::sort(l.checkpoints.begin(), l.checkpoints.end());
    l.checkpoints.erase(std::unique(l.checkpoints.begin(), l.checkpoints.end()),
                        l.checkpoints.end());
  }

  // A star in the middle of the longest straight of each third, where the runner passes anyway.
  l.stars.clear();
  if (l.turns.size() >= 2) {
    const double a = l.turns.front(), b = l.turns.back();
    for (int third = 0; third < 3; ++third) {
      const double lo = a + (b - a) * third / 3, hi = a + (b - a) * (third + 1) / 3;
      double best = -1, at = 0;
      for (std::size_t i = 1; i < l.turns.size(); ++i) {
        const double s = l.turns[i - 1], e = l.turns[i];
        // A straight belongs to the third in which it starts, even if it ends in the next, so no
        // straight is used twice.
        if (s < lo || s >= hi) continue;
        const bool inSlide = std::any_of(l.slides.begin(), l.slides.end(), [&](const Slide& sl) {
          return (s + e) / 2 >= sl.start && (s + e) / 2 <= sl.end;
        });
        // The strict comparison keeps the earliest of equally long straights.
        if (!inSlide && e - s > best) {
          best = e - s;
          at = (s + e) / 2;
        }
      }
      // A third gets no star when no straight starts in it, when slides cover the middle of those
      // that do, or when they have no length.
      if (best > 0) l.stars.push_back(at);
    }
  }
}

}  // namespace

// Names are matched exactly, in lower case; these are the names difficultyName gives back.
std::optional<Difficulty> parseDifficulty(const std::string& name) {
  if (name == "easy") return Difficulty::Easy;
  if (name == "normal") return Difficulty::Normal;
  if (name == "hard") return Difficulty::Hard;
  return std::nullopt;
}

const char* difficultyName(Difficulty d) {
  return d == Difficulty::Easy ? "easy" : d == Difficulty::Hard ? "hard" : "normal";
}

// Slides are laid first because they claim whole stretches; then each bar is filled from its best
// candidate down. Turns are in no particular order until placeEndAndMarks sorts them.
Layout layTurns(const BeatGrid& g, Difficulty difficulty) {
  const Density dens = densityOf(difficulty);
  // The gap in beats grows with the tempo. For Normal, 0.5 s a beat gives max(1, 0.9) = 1, so
  // neighbouring beats may both turn; 0.4 s gives 1.125, so they may not.
  const double minGap = std::max(dens.minBeats, dens.minSeconds / g.period);
  const Span span = spanOf(g);
  // How far an attack may lie from its beat: 12% of a beat, at most 60 ms, so that fast songs
  // don't credit a beat with a neighbour's attack.
  const double window = std::min(0.06, 0.12 * g.period);
  Layout l;

  // Sustained sections first: a bar and a half of sound without an attack is held, not tapped.
  const double holdBeats = std::max(3.0, std::ceil(1.6 / g.period));
  // At 0.5 s a beat the hold is ceil(3.2) = 4 beats. The bounds keep it two beats clear of the
  // first possible turn and let it end more than a beat before the last.
  for (double b = span.firstTurn + 2; b + holdBeats + 1 < span.lastTurn; b += 1) {
    const double t0 = g.time(b) - 0.1, t1 = g.time(b + holdBeats) + 0.1;
    // The search for attacks starts just after beat b, since the attack that opens the sound must
    // not disqualify it.
    if (g.energy(t0, t1) < 0.5 || anyAttack(g, t0 + 0.1 + window, t1, 0.6)) continue;
    // The press goes on the attack that starts the sound.
    l.slides.push_back({b - 0.5, b + holdBeats - 0.5});
    l.turns.push_back(b);
    // The loop adds one more beat: after a hold of 4, the next try is 13 beats on.
    b += holdBeats + 8;  // one slide at a time, and a while between them
  }
  // Reads the layout by reference, so every turn accepted below counts against the candidates
  // after it. The 1e-9 lets a gap of exactly minGap pass despite rounding.
  auto blocked = [&](double beat) {
    for (const Slide& s : l.slides)
      if (beat > s.start - 1 && beat < s.end + 1) return true;
    for (double t : l.turns)
      if (std::abs(t - beat) < minGap - 1e-9) return true;
    return false;
  };

  struct Candidate {
    double beat;
    double score;
  };
  // Bars start at multiples of four, which the accents below count on. A first turn at beat 5
  // starts with bar 4, and the beats before 5 are skipped.
  for (double bar = std::floor(span.firstTurn / 4) * 4; bar <= span.lastTurn; bar += 4) {
    std::vector<Candidate> cands;
    for (double b = bar; b < bar + 4; b += dens.halfBeats ? 0.5 : 1) {
      if (b < span.firstTurn || b > span.lastTurn) continue;
      // Steps of 1 or 0.5 from a whole number are exact in a double, so comparing with 0 is sound.
      const bool onBeat = std::fmod(b, 1.0) == 0;
      // The cap keeps one very hard hit from outweighing everything else without limit.
      const float attack = std::min(4.f, attackAt(g, g.time(b), window));
      if (!onBeat && attack < 1.0f) continue;  // between the beats only on a clear attack
      const double accent = !onBeat                  ? 0
                            : std::fmod(b, 4.0) == 0 ? 1.0
                            : std::fmod(b, 2.0) == 0 ? 0.5
                                                     : 0.2;
      // Loudness scales the score, but never below a fifth, so a strong attack in a quiet passage
      // can still earn a turn.
      const double loud = std::clamp<double>(g.energy(g.time(b) - 0.05, g.time(b) + 0.2), 0.2, 1.0);
      cands.push_back({b, (attack + accent) * loud});
    }
    // A stable sort leaves the earlier beat first among equal scores.
    std::stable_sort(cands.begin(), cands.end(),
                     [](const Candidate& x, const Candidate& y) { return x.score > y.score; });
    int taken = 0;
    for (const Candidate& c : cands) {
      if (taken == dens.perBar) break;
      // At full loudness a bar's first beat (1.0) or third (0.5) passes without any attack, while
      // the second and fourth (0.2) need one. At the loudness floor even the first beat scores
      // only 0.2 and fails. A blocked candidate does not use up the bar's quota.
      if (c.score < 0.35 || blocked(c.beat)) continue;
      l.turns.push_back(c.beat);
      ++taken;
    }
  }
  placeEndAndMarks(g, l);
  return l;
}

// Taps keep the player's own rhythm: no gap or quota is applied and no slides are laid. Those more
// than two beats before the usual first turn, or past the last, are left out.
Layout layTappedTurns(const BeatGrid& g, const std::vector<double>& taps) {
  Layout l;
  const Span span = spanOf(g);
  for (double t : taps) {
    // With the first beat at 0.1 s and 0.5 s a beat, a tap at 5.332 s is beat 10.464, stored as
    // 10.46.
    const double beat = std::round((t - g.first) / g.period * 100) / 100;
    if (beat >= span.firstTurn - 2 && beat <= span.lastTurn) l.turns.push_back(beat);
  }
  placeEndAndMarks(g, l);
  return l;
}

std::vector<std::string> themeNames(const std::filesystem::path& assetDir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(assetDir / "stages", ec))
    if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
  // Shorter names first, so that "stage2" comes before "stage10".
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  return out;
}

std::string themeTitle(const std::string& theme, const std::filesystem::path& assetDir) {
  std::ifstream in(assetDir / "stages" / (theme + ".json"));
  const Json j = Json::parse(in, nullptr, false);
  return j.is_object() && j.contains("title") && j["title"].is_string()
             ? j["title"].get<std::string>()
             : theme;
}

namespace {

// The name has to match a listed stem before it becomes part of a path, so only descriptions
// directly in the stages folder are opened. The refusal lists the names to choose from.
Json loadTheme(const std::string& theme, const std::filesystem::path& assetDir) {
  const auto names = themeNames(assetDir);
  if (std::find(names.begin(), names.end(), theme) == names.end()) {
    std::string list;
    for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
    throw std::runtime_error("没有主题“" + theme + "”（可选：" + list + "）");
  }
  std::ifstream in(assetDir / "stages" / (theme + ".json"));
  Json j = Json::parse(in, nullptr, false);
  if (!j.is_object()) throw std::runtime_error("主题“" + theme + "”无法读取");
  return j;
}

Json describe(const std::string& scene, const std::string& title, const Json& theme,
              const Layout& l) {
  Json d;
  d["scene"] = scene;
  d["title"] = title;
  d["music"] = scene;
  d["startBeat"] = 0;
  d["speed"] = theme.value("speed", 10.0);
  d["headings"] = {{"first", {0, 0, 0}}, {"second", {0, 90, 0}}};
  d["startHeading"] = "first";
  // The theme's look; nothing of its that is placed on its own beats.
  for (const char* key : {"floor", "dressing", "sky", "camera", "car", "clickEffect", "guideLine"})
    if (theme.contains(key)) d[key] = theme[key];
  if (theme.contains("look")) {
    d["look"] = theme["look"];
    // Removes them from the copy in d; the theme itself is reused unchanged on the next attempt.
    d["look"].erase("lights");
  }
  d["turns"] = l.turns;
  // Starting from an explicit array writes an empty list as [] rather than null.
  Json cps = Json::array();
  for (double c : l.checkpoints) cps.push_back({{"beat", c}});
  d["checkpoints"] = cps;
  Json stars = Json::array();
  for (double s : l.stars) stars.push_back({{"beat", s}, {"side", 0}});
  d["stars"] = stars;
  Json slides = Json::array();
  for (const Slide& s : l.slides) slides.push_back({{"start", s.start}, {"end", s.end}});
  d["slides"] = slides;
  d["end"] = {{"trigger", l.trigger}, {"ending", l.ending}, {"runway", 4}};
  // The start page shows the theme's cover; the carousel never lists a song.
  int index = 0;
  if (theme.contains("carousel") && theme["carousel"].contains("index"))
    index = theme["carousel"]["index"].get<int>();
  d["carousel"] = {{"index", index}, {"lightControl", "0#1"}, {"previewStart", 0},
                   {"unlock", 0},    {"commonAward", ""},     {"firstAward", ""}};
  return d;
}

// "song.json: turns[12]: ..." -> ("turns", 12).
std::optional<std::pair<std::string, std::size_t>> faultOf(const std::string& message) {
  // This ties the retries to the wording of the builder's messages: if that changes, a refusal
  // that could be mended by dropping an entry ends the import instead.
  static const std::regex re(R"(: (turns|slides|checkpoints|stars)\[(\d+)\])");
  std::smatch m;
  if (!std::regex_search(message, m, re)) return std::nullopt;
  return std::pair{m[1].str(), static_cast<std::size_t>(std::stoul(m[2].str()))};
}

}  // namespace

// Takes the layout by value because it is cut down here while the caller's stays whole. The theme,
// beat times and templates are read once and serve every attempt.
BuiltStage buildSongStage(const std::string& scene, const std::string& title, const BeatGrid& grid,
                          Layout layout, const std::string& theme,
                          const std::filesystem::path& assetDir) {
  const Json themeJson = loadTheme(theme, assetDir);
  const stagebuilder::BeatTimes beats(grid.beatTimes());
  const auto templates = stagebuilder::templatesIn(assetDir);
  BuiltStage out;
  // A failed attempt either removes exactly one entry or throws, and the limit bounds the work for
  // a layout with a great many refusals.
  for (int attempt = 0; attempt < 400; ++attempt) {
    // Checked on each round, as dropped turns can bring the count below four.
    if (layout.turns.size() < 4) throw std::runtime_error("这首歌的节拍太少，铺不出赛道");
    Json d = describe(scene, title, themeJson, layout);
    d["theme"] = theme;  // kept beside the song; the builder does not read it
    Json forBuilder = d;
    forBuilder.erase("theme");
    try {
      const auto stage = stagebuilder::parseDescription(forBuilder, scene + ".json");
      out.scene = stagebuilder::buildStage(stage, beats, templates);
      out.themeCover = stagebuilder::coverPicture(stage);
      out.description = std::move(d);
      return out;
    } catch (const std::exception& e) {
      const auto fault = faultOf(e.what());
      // A message that names no entry can't be answered by dropping one, so it goes to the caller
      // with its reason.
      if (!fault) throw std::runtime_error(std::string("无法生成关卡：") + e.what());
      const auto& [list, i] = *fault;
      if (list == "turns" && i < layout.turns.size()) {
        // The index fits because describe writes the turns in the order they have here.
        layout.turns.erase(layout.turns.begin() + static_cast<long>(i));
        ++out.droppedTurns;
        // The marks depend on the turns.
        placeEndAndMarks(grid, layout);
      } else if (list == "slides" && i < layout.slides.size()) {
        // Only the hold goes; the turn laid with it stays. The marks are placed again because the
        // slide no longer keeps them away.
        layout.slides.erase(layout.slides.begin() + static_cast<long>(i));
        placeEndAndMarks(grid, layout);
      } else if (list == "checkpoints" && i < layout.checkpoints.size()) {
        // The marks are not placed again here: the same turns and slides would bring back the very
        // checkpoint just refused. The same holds for stars.
        layout.checkpoints.erase(layout.checkpoints.begin() + static_cast<long>(i));
      } else if (list == "stars" && i < layout.stars.size()) {
        layout.stars.erase(layout.stars.begin() + static_cast<long>(i));
      } else {
        // The message names an entry the layout does not have, so there is nothing to drop.
        throw std::runtime_error(std::string("无法生成关卡：") + e.what());
      }
    }
  }
  throw std::runtime_error("这首歌铺不出能玩的赛道");
}

}  // namespace songs
