// The stage builder's one JSON reader: a value with its path in the description, so every
// complaint (a DescriptionError) names its field.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>

#include "stagebuilder/description.h"

namespace stagebuilder {

// "#RRGGBB" or "#RRGGBBAA"; nullopt for any other text.
inline std::optional<Vec4> hexColor(const std::string& s) {
  unsigned r = 0, g = 0, b = 0, a = 255;
  if ((s.size() == 7 && std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3) ||
      (s.size() == 9 && std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) == 4))
    return Vec4(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
  return std::nullopt;
}

// A JSON value with its path in the file, so every complaint names its field.
class Node {
 public:
  Node(const Json& j, std::string path) : j_(j), path_(std::move(path)) {}

  const Json& json() const { return j_; }
  const std::string& path() const { return path_; }
  [[noreturn]] void fail(const std::string& reason) const { throw DescriptionError(path_, reason); }

  bool has(const char* key) const { return j_.contains(key); }
  Node operator[](const char* key) const {
    if (!j_.contains(key)) throw DescriptionError(join(key), "is required");
    return Node(j_[key], join(key));
  }
  Node at(size_t i) const { return Node(j_[i], path_ + "[" + std::to_string(i) + "]"); }
  size_t size() const { return j_.size(); }

  // An object whose keys are all among `known`: a misspelt key is an error, not a silent default.
  const Node& object(std::initializer_list<const char*> known) const {
    if (!j_.is_object()) fail("expected an object");
    for (auto it = j_.begin(); it != j_.end(); ++it) {
      if (std::none_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; }))
        throw DescriptionError(join(it.key().c_str()), "unknown key");
    }
    return *this;
  }
  const Node& list() const {
    if (!j_.is_array()) fail("expected a list");
    return *this;
  }

  double number() const {
    if (!j_.is_number()) fail("expected a number");
    const double v = j_.get<double>();
    if (!std::isfinite(v)) fail("expected a finite number");
    return v;
  }
  double number(double lo, double hi) const {
    const double v = number();
    if (v < lo || v > hi) fail("must lie between " + fmt(lo) + " and " + fmt(hi));
    return v;
  }
  int integer(int lo, int hi) const {
    if (!j_.is_number_integer()) fail("expected an integer");
    const auto v = j_.get<long long>();
    if (v < lo || v > hi)
      fail("must lie between " + std::to_string(lo) + " and " + std::to_string(hi));
    return static_cast<int>(v);
  }
  bool boolean() const {
    if (!j_.is_boolean()) fail("expected true or false");
    return j_.get<bool>();
  }
  std::string text() const {
    if (!j_.is_string()) fail("expected a text");
    return j_.get<std::string>();
  }
  Vec3 vec3() const {
    if (!j_.is_array() || j_.size() != 3 ||
        !std::all_of(j_.begin(), j_.end(), [](const Json& x) { return x.is_number(); }))
      fail("expected [x, y, z]");
    return Vec3(j_[0].get<float>(), j_[1].get<float>(), j_[2].get<float>());
  }
  // "#RRGGBB", "#RRGGBBAA", [r, g, b] or [r, g, b, a] with parts from 0 to 1.
  Vec4 color() const {
    if (j_.is_string()) {
      const auto c = hexColor(j_.get<std::string>());
      if (!c) fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
      return *c;
    }
    if (j_.is_array() && (j_.size() == 3 || j_.size() == 4) &&
        std::all_of(j_.begin(), j_.end(), [](const Json& x) {
          return x.is_number() && x.get<double>() >= 0 && x.get<double>() <= 1;
        }))
      return Vec4(j_[0].get<float>(), j_[1].get<float>(), j_[2].get<float>(),
                  j_.size() == 4 ? j_[3].get<float>() : 1.0f);
    fail("expected a colour \"#RRGGBB\" or [r, g, b] with parts from 0 to 1");
  }

 private:
  std::string join(const char* key) const { return path_.empty() ? key : path_ + "." + key; }
  static std::string fmt(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
  }

  const Json& j_;
  std::string path_;
};

}  // namespace stagebuilder
