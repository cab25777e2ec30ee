// The save data as a file a player keeps: every stored preference, as JSON
//
//   {"beatcar_save": 1, "prefs": {"MainZuanshi": 120, "LoginDate": "2026-12-24", ...}}
//
// readSaveFile() refuses, with a reason and without touching anything, a text that is not such
// a file: not JSON, another format or version, a key that is empty or longer than 200 bytes, a
// value neither an int (in the int range) nor a text, more than 10000 keys, or over 4 MiB.
// writeSaveFile() writes beside the target and renames, so a failed write leaves no half file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prefs/prefs.h"

std::string saveFileText(const bc::Prefs& prefs);
std::optional<std::vector<bc::Prefs::Entry>> readSaveFile(std::string_view text,
                                                          std::string& error);
bool writeSaveFile(const std::filesystem::path& file, const bc::Prefs& prefs, std::string& error);
std::optional<std::vector<bc::Prefs::Entry>> loadSaveFile(const std::filesystem::path& file,
                                                          std::string& error);
