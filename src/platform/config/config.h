// Configuration: what the game needs from outside and does not fix itself.
//
// Built-in defaults (the members' initialisers), then a TOML file (--config), then command-line
// flags (the app). The file holds three tables, every key optional:
//
//   [notice]  host = "127.0.0.1"   port = 18480          the notice server (HTTP, loopback default)
//   [ads]     game_id = "beatcar"  test_mode = true      passed to AdsService::initialize
//   [about]   title, team, support                       the three lines of the about dialog
//
// loadConfig is all or nothing: on any error `out` is left as it was and `error` names the file,
// the line and the key ("beatcar.toml:3: notice.port: expected an integer"). Unknown tables or
// keys and values of the wrong type are errors; so are a notice host or port that noticeUrl would
// refuse. No secret is configured here.
//
// noticeUrl builds the only URLs the game fetches: "http://" host ":" port path. The host must be
// a plain name or IPv4 address (letters, digits, '.', '-'), the port 1..65535 and the path must
// start with '/', so no configured value can reach another scheme, host or port.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace bc {

struct Config {
  std::string noticeHost = "127.0.0.1";
  int noticePort = 18480;
  std::string adsGameId = "beatcar";
  bool adsTestMode = false;  // the shipped value; development configs switch it on
  std::string aboutTitle = "节奏赛车 Beatcar";
  std::string aboutTeam = "节拍车库工作室";
  std::string aboutSupport = "support@beatcar.invalid";
  std::filesystem::path dataDir;  // where the save data live (set by the app, not the file)
};

bool loadConfig(const std::filesystem::path& file, Config& out, std::string& error);

// Empty when the host, port or path is refused; `error` (optional) then says why.
std::string noticeUrl(const Config& config, std::string_view path, std::string* error = nullptr);

}  // namespace bc
