// Runs the game's executable headless on a data folder and reads what it reports.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "support/scratch.h"

namespace bctest {

struct HeadlessRun {
  int exitCode = -1;
  nlohmann::json report;  // null when the run wrote none
  std::string output;     // stdout and stderr
};

// `binary --headless --data-dir DATA --report WORK/report.json ARGS`, with ENV before it (a shell
// assignment such as "VAR=1"); the output goes to WORK/output.txt.
inline HeadlessRun runHeadless(const std::filesystem::path& work,
                               const std::filesystem::path& dataDir, const std::string& args,
                               const std::string& env = "", const char* binary = BC_BEATCAR) {
  const std::filesystem::path report = work / "report.json", out = work / "output.txt";
  std::filesystem::remove(report);
  const std::string cmd = env + " '" + binary + "' --headless --data-dir '" + dataDir.string() +
                          "' --report '" + report.string() + "' " + args + " > '" + out.string() +
                          "' 2>&1";
  HeadlessRun r;
  const int status = std::system(cmd.c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.output = readText(out);
  if (std::filesystem::exists(report)) r.report = nlohmann::json::parse(readText(report));
  return r;
}

}  // namespace bctest
