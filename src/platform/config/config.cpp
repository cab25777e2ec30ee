/*
 * Loads a TOML file into Config by way of one table that pairs each key with a member pointer, and
 * builds the notice URL from the result. loadConfig writes values into a copy of the caller's
 * Config, checks host and port, and only then replaces the original. The helpers return false and
 * leave a bare reason, to which loadConfig adds file, line and key. noticeUrl runs the same host
 * and port checks again, because a Config can also be filled or changed without loadConfig.
 */
#include "platform/config/config.h"

#include <toml++/toml.h>  // Required for: toml::parse_file(), toml::parse_error

#include <cstdint>
#include <limits>
#include <system_error>
#include <variant>

namespace bc {

namespace {

using Member = std::variant<std::string Config::*, int Config::*, bool Config::*>;

// The alternative held by member also decides which TOML type the value must have.
struct Key {
  std::string_view table;
  std::string_view name;
  Member member;
};

// A new setting of type string, int or bool needs only its Config member and a row here; readValue
// picks its branch from the member's type.
const Key kKeys[] = {
    {"notice", "host", &Config::noticeHost},     {"notice", "port", &Config::noticePort},
    {"ads", "game_id", &Config::adsGameId},      {"ads", "test_mode", &Config::adsTestMode},
    {"about", "title", &Config::aboutTitle},     {"about", "team", &Config::aboutTeam},
    {"about", "support", &Config::aboutSupport},
};

// Tables are known only through the rows of kKeys, so a table without any row is refused even when
// it is empty.
bool knownTable(std::string_view table) {
  for (const Key& k : kKeys)
    if (k.table == table) return true;
  return false;
}

// The result points into kKeys and stays valid for the whole run; null means no such key. Matching
// is case-sensitive.
const Key* findKey(std::string_view table, std::string_view name) {
  for (const Key& k : kKeys)
    if (k.table == table && k.name == name) return &k;
  return nullptr;
}

// Reads one value into its member; false with the reason when the TOML type does not fit.
bool readValue(const toml::node& value, const Member& member, Config& cfg, std::string& why) {
  if (auto* text = std::get_if<std::string Config::*>(&member)) {
    const auto* v = value.as_string();
    // The comma operator stores the reason and then yields false as the return value.
    if (!v) return why = "expected a text", false;
    cfg.** text = v->get();
  } else if (auto* number = std::get_if<int Config::*>(&member)) {
    const auto* v = value.as_integer();
    if (!v) return why = "expected an integer", false;
    const std::int64_t x = v->get();
    // TOML integers have 64 bits: 3000000000 parses, but the cast below would change it on a
    // 32-bit int.
    if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
      return why = "integer out of range", false;
    cfg.** number = static_cast<int>(x);
  } else {
    const auto* v = value.as_boolean();
    if (!v) return why = "expected true or false", false;
    cfg.*std::get<bool Config::*>(member) = v->get();
  }
  return true;
}

bool checkHost(std::string_view host, std::string& why) {
  if (host.empty() || host.size() > 253) return why = "expected a host name", false;
  for (const char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-';
    if (!ok) return why = "a host name holds only letters, digits, '.' and '-'", false;
  }
  return true;
}

bool checkPort(int port, std::string& why) {
  if (port < 1 || port > 65535) return why = "a port is 1 to 65535", false;
  return true;
}

std::string at(const std::filesystem::path& file, const toml::node& node) {
  return file.string() + ":" + std::to_string(node.source().begin.line) + ": ";
}

}  // namespace

bool loadConfig(const std::filesystem::path& file, Config& out, std::string& error) {
  std::error_code ec;
  // The error_code overload does not throw: a failed lookup gives false and, like a directory,
  // ends in this message.
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = file.string() + ": no such configuration file";
    return false;
  }
  toml::table root;
  try {
    root = toml::parse_file(file.string());
  } catch (const toml::parse_error& e) {
    error = file.string() + ":" + std::to_string(e.source().begin.line) + ":" +
            std::to_string(e.source().begin.column) + ": " + std::string(e.description());
    return false;
  }

  // Starting from the caller's values keeps the settings that the file leaves out.
  Config cfg = out;
  std::string why;
  for (const auto& [tableKey, tableNode] : root) {
    const std::string_view table = tableKey.str();
    if (!knownTable(table)) {
      error = at(file, tableNode) + "unknown key '" + std::string(table) + "'";
      return false;
    }
    const toml::table* entries = tableNode.as_table();
    if (!entries) {
      error = at(file, tableNode) + std::string(table) + ": expected a table";
      return false;
    }
    for (const auto& [nameKey, value] : *entries) {
      const std::string name = std::string(table) + "." + std::string(nameKey.str());
      const Key* key = findKey(table, nameKey.str());
      if (!key) {
        error = at(file, value) + "unknown key '" + name + "'";
        return false;
      }
      if (!readValue(value, key->member, cfg, why)) {
        error = at(file, value) + name + ": " + why;
        return false;
      }
    }
  }
  // Refused here too, so a bad notice server is reported at start-up rather than at the fetch.
  std::string_view badKey;
  // Tests the merged values, so a host or port inherited from the caller is checked too. A port of
  // 70000 fits an int, passes readValue and is stopped here.
  if (!checkHost(cfg.noticeHost, why))
    badKey = "notice.host";
  else if (!checkPort(cfg.noticePort, why))
    badKey = "notice.port";
  if (!badKey.empty()) {
    // The node is null when the refused value came from the caller and not from the file; the
    // message then has no line number.
    const toml::node* node = root.at_path(badKey).node();
    error = (node ? at(file, *node) : file.string() + ": ") + std::string(badKey) + ": " + why;
    return false;
  }
  out = std::move(cfg);
  return true;
}

std::string noticeUrl(const Config& config, std::string_view path, std::string* error) {
  std::string why;
  if (!checkHost(config.noticeHost, why)) {
    if (error) *error = "notice host '" + config.noticeHost + "': " + why;
    return {};
  }
  if (!checkPort(config.noticePort, why)) {
    if (error) *error = "notice port " + std::to_string(config.noticePort) + ": " + why;
    return {};
  }
  if (path.empty() || path.front() != '/') {
    if (error) *error = "notice path '" + std::string(path) + "' does not start with '/'";
    return {};
  }
  return "http://" + config.noticeHost + ":" + std::to_string(config.noticePort) +
         std::string(path);
}

}  // namespace bc
