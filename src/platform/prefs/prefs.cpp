/*
 * Keeps preferences in a sorted map that lasts as long as its object, and words log text for keys
 * and type mismatches. A write replaces the key's whole tagged value; a read checks the tag and
 * falls back to the caller's default, logging a mismatch only if a log was given.
 */
#include "platform/prefs/prefs.h"

#include <cstdio>

#include "platform/prefs/prefs_local.h"

namespace bc {

namespace prefs_detail {

std::string quotedKey(std::string_view key) {
  std::string out = "\"";
  for (const char c : key) {
    // Without the cast, a signed char would make UTF-8 bytes from 0x80 up negative and escape them
    // too. A tab becomes \x09.
    if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string typeMismatch(std::string_view key, bool storedIsInt) {
  return "prefs: key " + quotedKey(key) +
         (storedIsInt ? " holds an int, read as text" : " holds a text, read as int") +
         "; using the default";
}

}  // namespace prefs_detail

Prefs::~Prefs() = default;

MemoryPrefs::MemoryPrefs(Log* log) : log_(log) {}

int MemoryPrefs::getInt(std::string_view key, int def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (!it->second.isInt) {
    if (log_) log_->error(prefs_detail::typeMismatch(key, false));
    return def;
  }
  return it->second.intValue;
}

bool MemoryPrefs::replaceAll(const std::vector<Entry>& entries) {
  // Built aside, so an exception while copying leaves the old values whole. For duplicate keys the
  // last entry wins.
  std::map<std::string, Value, std::less<>> next;
  for (const Entry& e : entries)
    next.insert_or_assign(e.key, Value{e.isInt, static_cast<int>(e.intValue), e.text});
  values_ = std::move(next);
  return true;
}

void MemoryPrefs::setInt(std::string_view key, int v) {
  values_.insert_or_assign(std::string(key), Value{true, v, {}});
}

std::string MemoryPrefs::getString(std::string_view key, std::string_view def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::string(def);
  if (it->second.isInt) {
    if (log_) log_->error(prefs_detail::typeMismatch(key, true));
    return std::string(def);
  }
  return it->second.text;
}

void MemoryPrefs::setString(std::string_view key, std::string_view v) {
  values_.insert_or_assign(std::string(key), Value{false, 0, std::string(v)});
}

bool MemoryPrefs::has(std::string_view key) const {
  return values_.find(key) != values_.end();
}

std::vector<Prefs::Entry> MemoryPrefs::all() const {
  std::vector<Entry> out;
  out.reserve(values_.size());
  for (const auto& [key, value] : values_) {
    // replaceAll may have stored a number beside a text, so it is zeroed here; an int's text is
    // passed on as stored.
    out.push_back(Entry{key, value.isInt, value.isInt ? value.intValue : 0, value.text});
  }
  return out;
}

}  // namespace bc
