// bc_stage_report: prints the stage table (Markdown) and says where the difficulty curve or the
// unlock totals break their rules; exit 1 then.
#include <cstdio>
#include <exception>
#include <string>

#include <CLI/CLI.hpp>

#include "stagereport/stage_report.h"

int main(int argc, char** argv) {
  CLI::App app{"Per stage: length, tempo, turns, difficulty, set pieces, loudness."};
  std::string assets, generated;
  app.add_option("--assets", assets, "the asset folder (with stages/)")->required();
  app.add_option("--generated", generated, "the build's generated folder (with music/)")
      ->required();
  CLI11_PARSE(app, argc, argv);
  try {
    const auto stages = stagereport::measureAll(assets, generated);
    std::fputs(stagereport::table(stages).c_str(), stdout);
    auto faults = stagereport::curveFaults(stages);
    for (const auto& f : stagereport::unlockFaults(stages)) faults.push_back(f);
    for (const auto& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
    return faults.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bc_stage_report: %s\n", e.what());
    return 1;
  }
}
