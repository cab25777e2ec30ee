/*
 * Turns the stored preferences into a JSON text and back, and moves that text to and from disk.
 * Writing goes from the store through saveFileText() into a temporary file that then replaces the
 * target; loading checks the size, reads the whole file and hands the text to readSaveFile().
 * Reading returns a list of entries and changes no store, so applying them is left to the caller.
 * Failures come back as an empty optional or false, with the reason in `error`.
 */
#include "core/SaveFile.h"

#include <climits>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

namespace {
constexpr int kVersion = 1;
constexpr size_t kMaxBytes = 4u << 20;
constexpr size_t kMaxKeys = 10000;
constexpr size_t kMaxKeyBytes = 200;
}  // namespace

std::string saveFileText(const bc::Prefs& prefs) {
  // Starts as an object, not null, so that an empty store writes an empty "prefs" object, which
  // readSaveFile() accepts.
  nlohmann::json values = nlohmann::json::object();
  for (const auto& e : prefs.all()) {
    if (e.isInt)
      values[e.key] = e.intValue;
    else
      values[e.key] = e.text;
  }
  const nlohmann::json doc = {{"beatcar_save", kVersion}, {"prefs", values}};
  // Bytes that are not valid UTF-8 become a replacement character; the default handler would throw
  // instead.
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<std::vector<bc::Prefs::Entry>> readSaveFile(std::string_view text,
                                                          std::string& error) {
  if (text.size() > kMaxBytes) {
    error = "larger than 4 MiB";
    return std::nullopt;
  }
  // The last argument turns exceptions off: bad JSON gives a discarded value, which is tested
  // below.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  const auto version = doc.find("beatcar_save");
  if (version == doc.end() || !version->is_number_integer()) {
    error = "not a Beatcar save file (no \"beatcar_save\")";
    return std::nullopt;
  }
  if (*version != kVersion) {
    error = "save file version " + version->dump() + " (this game reads version 1)";
    return std::nullopt;
  }
  const auto values = doc.find("prefs");
  if (values == doc.end() || !values->is_object()) {
    error = "member 'prefs' is missing or not an object";
    return std::nullopt;
  }
  if (values->size() > kMaxKeys) {
    error = "more than 10000 keys";
    return std::nullopt;
  }
  std::vector<bc::Prefs::Entry> out;
  for (const auto& [key, value] : values->items()) {
    if (key.empty() || key.size() > kMaxKeyBytes) {
      error = "a key is empty or longer than 200 bytes";
      return std::nullopt;
    }
    if (value.is_number_integer()) {
      const auto v = value.get<long long>();
      // The unsigned test catches what the signed copy cannot: 18446744073709551615 turns into -1
      // as a long long and would pass the range test.
      if ((value.is_number_unsigned() && value.get<unsigned long long>() > INT_MAX) ||
          v < INT_MIN || v > INT_MAX) {
        error = "key '" + key + "': " + value.dump() + " is outside the int range";
        return std::nullopt;
      }
      out.push_back({key, true, v, {}});
    } else if (value.is_string()) {
      out.push_back({key, false, 0, value.get<std::string>()});
    } else {
      error = "key '" + key + "': neither an int nor a text";
      return std::nullopt;
    }
  }
  return out;
}

bool writeSaveFile(const std::filesystem::path& file, const bc::Prefs& prefs, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  const auto part = std::filesystem::path(file.string() + ".part");
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << saveFileText(prefs);
    // Flushing brings buffered write errors into the stream state before it is tested; the end of
    // the block closes the file ahead of the rename.
    out.flush();
    if (!out) {
      error = "cannot write " + part.string();
      std::filesystem::remove(part, ec);
      return false;
    }
  }
  std::filesystem::rename(part, file, ec);
  if (ec) {
    // The message is built before remove(), which overwrites `ec`.
    error = "cannot write " + file.string() + " (" + ec.message() + ")";
    std::filesystem::remove(part, ec);
    return false;
  }
  return true;
}

std::optional<std::vector<bc::Prefs::Entry>> loadSaveFile(const std::filesystem::path& file,
                                                          std::string& error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    error = "cannot read " + file.string() + " (" + ec.message() + ")";
    return std::nullopt;
  }
  // Checked before reading, so that an oversized file is not loaded into memory first.
  if (size > kMaxBytes) {
    error = file.filename().string() + ": larger than 4 MiB";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  auto entries = readSaveFile(text.str(), error);
  if (!entries) error = file.filename().string() + ": " + error;
  return entries;
}
