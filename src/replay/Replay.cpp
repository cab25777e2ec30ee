/*
 * Turns a run's record into one line of JSON and back, keeps it on disk, and answers questions
 * about a record already in memory. Saving goes from writeReplay() through replayText() to a
 * temporary file that is then renamed; loading goes from loadReplay() to readReplay(), which
 * checks each member's type and shape before copying it. Reading and writing report failure
 * through the return value, with the reason in `error`. The remaining functions rank two runs,
 * interpolate a recorded path, and compare version and stage fingerprint; they keep no state
 * between calls.
 */
#include "replay/Replay.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/scene/source_digest.h"

namespace replay {

namespace {

// Written by replayText() and demanded by readReplay(), whose message spells out the 1 by hand.
constexpr int kFormat = 1;
constexpr size_t kMaxBytes = 8u << 20;
// Bounds the rows of "turns" and "path" as well as the events. The error texts repeat this number
// and the 8 MiB literally, so they must change together.
constexpr size_t kMaxEvents = 200000;

// These words must match kindOf()'s, or a saved replay would not load again.
const char* kindName(EventKind k) {
  switch (k) {
    case EventKind::Press:
      return "press";
    case EventKind::Release:
      return "release";
    default:
      return "tap";
  }
}

std::optional<EventKind> kindOf(const std::string& s) {
  if (s == "tap") return EventKind::Tap;
  if (s == "press") return EventKind::Press;
  if (s == "release") return EventKind::Release;
  return std::nullopt;
}

// Copies one member into `out` after a check chosen at compile time from T; on failure `out` keeps
// its value. An int must be written as an integer, so 3.0 is refused, and its range is checked as
// long long before narrowing: 3000000000 is refused instead of wrapping. A double also accepts an
// integer such as 0.
template <typename T>
bool take(const nlohmann::json& doc, const char* key, T& out, std::string& error) {
  const auto it = doc.find(key);
  bool ok = it != doc.end();
  if (ok) {
    if constexpr (std::is_same_v<T, std::string>)
      ok = it->is_string();
    else if constexpr (std::is_same_v<T, int>)
      ok = it->is_number_integer() && it->get<long long>() >= -1000000 &&
           it->get<long long>() <= 1000000;
    else
      ok = it->is_number() && std::isfinite(it->get<double>());
  }
  if (!ok) {
    error = std::string("member '") + key + "' is missing or of the wrong kind";
    return false;
  }
  out = it->get<T>();
  return true;
}

}  // namespace

std::string replayText(const Replay& r) {
  nlohmann::json events = nlohmann::json::array();
  // A number followed by a string becomes a two-element array, such as [20.5, "press"]. A time
  // that is not finite would be dumped as null, which readReplay() refuses.
  for (const Event& e : r.events) events.push_back({e.time, kindName(e.kind)});
  const nlohmann::json end = {{"result", r.end.result}, {"rate", r.end.rate},
                              {"stars", r.end.stars},   {"mean_abs_error_ms", r.end.meanAbsErrorMs},
                              {"time", r.end.time},     {"position", r.end.position}};
  const nlohmann::json doc = {{"beatcar_replay", kFormat},
                              {"version", r.version},
                              {"stage", r.stage},
                              {"stage_hash", r.stageHash},
                              {"mode", r.mode},
                              {"checkpoint", r.checkpoint},
                              {"speed", r.speed},
                              {"offset_ms", r.offsetMs},
                              {"car", r.car},
                              {"events", events},
                              {"turns", r.turns},
                              {"path", r.path},
                              {"end", end}};
  // The -1 keeps the text on one line. Bytes that are not valid UTF-8 are replaced, since dump()
  // would otherwise throw on them.
  return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<Replay> readReplay(std::string_view text, std::string& error) {
  if (text.size() > kMaxBytes) {
    error = "larger than 8 MiB";
    return std::nullopt;
  }
  // The false turns exceptions off: malformed text gives a discarded value, tested next.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  const auto format = doc.find("beatcar_replay");
  if (format == doc.end() || !format->is_number_integer()) {
    error = "not a Beatcar replay (no \"beatcar_replay\")";
    return std::nullopt;
  }
  // Checked ahead of the other members, so a file of another format is refused for its format and
  // not for a member it lacks.
  if (*format != kFormat) {
    error = "replay format " + format->dump() + " (this game reads format 1)";
    return std::nullopt;
  }
  Replay r;
  if (!take(doc, "version", r.version, error) || !take(doc, "stage", r.stage, error) ||
      !take(doc, "stage_hash", r.stageHash, error) || !take(doc, "mode", r.mode, error) ||
      !take(doc, "checkpoint", r.checkpoint, error) || !take(doc, "speed", r.speed, error) ||
      !take(doc, "offset_ms", r.offsetMs, error) || !take(doc, "car", r.car, error))
    return std::nullopt;
  if (r.mode != "normal" && r.mode != "special") {
    error = "mode '" + r.mode + "' is neither normal nor special";
    return std::nullopt;
  }
  if (r.checkpoint < 0 || r.checkpoint > 2) {
    error = "checkpoint " + std::to_string(r.checkpoint) + " is not 0, 1 or 2";
    return std::nullopt;
  }
  if (r.speed != 50 && r.speed != 75 && r.speed != 100) {
    error = "speed " + std::to_string(r.speed) + " is not 50, 75 or 100";
    return std::nullopt;
  }
  const auto events = doc.find("events");
  if (events == doc.end() || !events->is_array() || events->size() > kMaxEvents) {
    error = "member 'events' is missing, not a list or longer than 200000";
    return std::nullopt;
  }
  // Starts below any realistic music time. Equal times pass, so two events may share a moment; 2.0
  // followed by 1.9 is refused.
  double last = -1e9;
  for (const auto& e : *events) {
    // The order of the tests matters: the elements are indexed only once the size is known to be
    // 2, and converted only once their types are known. The kindOf() test is also what lets its
    // result be dereferenced below.
    if (!e.is_array() || e.size() != 2 || !e[0].is_number() || !e[1].is_string() ||
        !std::isfinite(e[0].get<double>()) || !kindOf(e[1].get<std::string>())) {
      error = "event " + e.dump() + " is not [music seconds, \"tap\"|\"press\"|\"release\"]";
      return std::nullopt;
    }
    const double t = e[0].get<double>();
    if (t < last) {
      error = "the events are not in time order";
      return std::nullopt;
    }
    last = t;
    r.events.push_back({t, *kindOf(e[1].get<std::string>())});
  }
  // Turns and path: lists of number rows; absent in a hand-written file.
  auto rows = [&](const char* key, auto& out) {
    // An absent list is fine and leaves `out` empty. The row width comes from the array type: 2
    // numbers for turns, 4 for path.
    const auto it = doc.find(key);
    if (it == doc.end()) return true;
    using Row = typename std::decay_t<decltype(out)>::value_type;
    if (!it->is_array() || it->size() > kMaxEvents) {
      error = std::string("member '") + key + "' is not a list of at most 200000 rows";
      return false;
    }
    for (const auto& row : *it) {
      Row r{};
      if (!row.is_array() || row.size() != r.size()) {
        error =
            std::string("a row of '") + key + "' has not " + std::to_string(r.size()) + " numbers";
        return false;
      }
      for (size_t i = 0; i < r.size(); ++i) {
        if (!row[i].is_number() || !std::isfinite(row[i].get<double>())) {
          error = std::string("a row of '") + key + "' holds something that is no number";
          return false;
        }
        r[i] = row[i].get<double>();
      }
      out.push_back(r);
    }
    return true;
  };
  if (!rows("turns", r.turns) || !rows("path", r.path)) return std::nullopt;
  const auto end = doc.find("end");
  if (end == doc.end() || !end->is_object()) {
    error = "member 'end' is missing or not an object";
    return std::nullopt;
  }
  if (!take(*end, "result", r.end.result, error) || !take(*end, "rate", r.end.rate, error) ||
      !take(*end, "stars", r.end.stars, error) ||
      !take(*end, "mean_abs_error_ms", r.end.meanAbsErrorMs, error) ||
      !take(*end, "time", r.end.time, error))
    return std::nullopt;
  const auto pos = end->find("position");
  if (pos == end->end() || !pos->is_array() || pos->size() != 3) {
    error = "member 'end.position' is not three numbers";
    return std::nullopt;
  }
  for (size_t i = 0; i < 3; ++i) {
    if (!(*pos)[i].is_number()) {
      error = "member 'end.position' is not three numbers";
      return std::nullopt;
    }
    r.end.position[i] = (*pos)[i].get<double>();
  }
  if (r.end.result != "success" && r.end.result != "fail") {
    error = "end result '" + r.end.result + "' is neither success nor fail";
    return std::nullopt;
  }
  return r;
}

std::optional<Replay> loadReplay(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    error = file.string() + ": " + ec.message();
    return std::nullopt;
  }
  // Tested before reading, so an oversized file is never pulled into memory.
  if (size > kMaxBytes) {
    error = file.string() + ": larger than 8 MiB";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  // An empty file sets the fail bit on `s`, not on `in`, so it passes here and readReplay()
  // refuses it as no JSON object.
  if (!in) {
    error = file.string() + ": cannot be read";
    return std::nullopt;
  }
  auto r = readReplay(s.str(), error);
  if (!r) error = file.string() + ": " + error;
  return r;
}

bool writeReplay(const std::filesystem::path& file, const Replay& r, std::string& error) {
  const std::string text = replayText(r);
  // In the same directory as the target, so the rename stays within one file system and can
  // replace the file in one step.
  const std::filesystem::path tmp = file.string() + ".tmp";
  std::error_code ec;
  // A failure here is not reported on its own; open() then fails and gives the reason.
  std::filesystem::create_directories(file.parent_path(), ec);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = tmp.string() + ": " + std::generic_category().message(errno);
    return false;
  }
  size_t done = 0;
  bool ok = true;
  while (ok && done < text.size()) {
    // write() may take only part of the text: if 600 of 1000 bytes go out, the next turn offers
    // the remaining 400. A call interrupted by a signal is repeated.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // The bytes reach the disk before the name points at them.
  ok = ok && ::fsync(fd) == 0;
  // Reads errno before close(), which may overwrite it.
  if (!ok) error = tmp.string() + ": " + std::generic_category().message(errno);
  ::close(fd);
  if (!ok) {
    std::filesystem::remove(tmp, ec);
    return false;
  }
  if (WriteHook::beforeRename) WriteHook::beforeRename(tmp);
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    // The message is taken first because remove() reuses `ec`.
    error = file.string() + ": " + ec.message();
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

// Two unfinished runs are ranked by the same keys. A full tie gives false both ways, so neither
// run beats an equal one.
bool betterRun(const Replay& a, const Replay& b) {
  if (a.finished() != b.finished()) return a.finished();
  if (a.end.stars != b.end.stars) return a.end.stars > b.end.stars;
  if (a.end.rate != b.end.rate) return a.end.rate > b.end.rate;
  return a.end.meanAbsErrorMs < b.end.meanAbsErrorMs;
}

std::optional<PathPoint> pathAt(const std::vector<std::array<double, 4>>& path, double t) {
  if (path.empty()) return std::nullopt;
  // Finds the first row later than t, which needs rows in ascending time. Before the first row or
  // from the last one on, `a` and `b` are the same row.
  auto after = std::upper_bound(path.begin(), path.end(), t,
                                [](double v, const std::array<double, 4>& p) { return v < p[0]; });
  const auto& b = after == path.end() ? path.back() : *after;
  const auto& a = after == path.begin() ? path.front() : *(after - 1);
  const double span = b[0] - a[0];
  // With rows at 10 s and 12 s, t = 10.5 gives 0.25, so x going from 2 to 6 yields 3. A zero span,
  // as at the ends, gives 0 and avoids the division.
  const double f = span > 0 ? std::clamp((t - a[0]) / span, 0.0, 1.0) : 0.0;
  PathPoint p{};
  for (int i = 0; i < 3; ++i)
    p.position[static_cast<size_t>(i)] = a[i + 1] + (b[i + 1] - a[i + 1]) * f;
  // The heading of the leg the point lies on (the last leg at the ends).
  const auto* from = &a;
  const auto* to = &b;
  // At the ends there is no leg between `a` and `b`, so the first or last two rows supply one. A
  // single-row path has none and gets yaw 0.
  if (from == to && path.size() > 1) {
    from = after == path.begin() ? &path[0] : &path[path.size() - 2];
    to = after == path.begin() ? &path[1] : &path.back();
  }
  // x comes before z so that 0 points along +z: equal steps in both give 45, a step along -x gives
  // -90. Height is ignored.
  p.yaw = std::atan2((*to)[1] - (*from)[1], (*to)[3] - (*from)[3]) * 180.0 / 3.14159265358979323846;
  return p;
}

std::string fingerprint(std::string_view bytes) {
  return fingerprintOf(bc::sourceDigest(bytes));
}

std::string fingerprintOf(std::uint64_t digest) {
  // Sixteen digits and the terminating zero. Padding keeps the length fixed, so 255 ends in "ff"
  // after fourteen zeros; refusal() compares these strings exactly.
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(digest));
  return out;
}

std::string refusal(const Replay& r, std::string_view version, std::string_view stageHash) {
  // The version is compared first, so its message wins when the stage differs too.
  if (r.version != version)
    return "the replay was recorded by beatcar " + r.version + "; this is beatcar " +
           std::string(version) + ", whose runs may differ";
  if (r.stageHash != stageHash)
    return "the replay was recorded on another " + r.stage + " (the stage has changed since)";
  return {};
}

}  // namespace replay
