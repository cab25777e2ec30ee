#include "platform/assets/data_root.h"

#include <string>
#include <system_error>

namespace bc {

std::filesystem::path executablePath() {
#ifdef __EMSCRIPTEN__
  // The page (and a run under node) has the game's data preloaded at /beatcar, as if the
  // executable stood there.
  return "/beatcar/beatcar";
#endif
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : p;
}

std::vector<std::filesystem::path> dataRootCandidates(const std::filesystem::path& exeDir,
                                                      std::string_view xdgDataDirs) {
  std::vector<std::filesystem::path> out;
  if (!exeDir.empty()) {
    out.push_back(exeDir);
    out.push_back((exeDir.parent_path() / "share" / "beatcar").lexically_normal());
  }
  if (xdgDataDirs.empty()) xdgDataDirs = "/usr/local/share:/usr/share";
  size_t from = 0;
  while (from <= xdgDataDirs.size()) {
    const size_t colon = std::min(xdgDataDirs.find(':', from), xdgDataDirs.size());
    const std::filesystem::path dir(std::string(xdgDataDirs.substr(from, colon - from)));
    // The XDG rules ignore relative entries: they would depend on the working folder.
    if (dir.is_absolute()) out.push_back(dir / "beatcar");
    from = colon + 1;
  }
  return out;
}

std::optional<std::filesystem::path> findDataRoot(const std::filesystem::path& exeDir,
                                                  std::string_view xdgDataDirs) {
  for (const auto& root : dataRootCandidates(exeDir, xdgDataDirs)) {
    std::error_code ec;
    if (std::filesystem::is_directory(root / "assets" / "scenes", ec)) return root;
  }
  return std::nullopt;
}

}  // namespace bc
