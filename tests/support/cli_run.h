// One run of the game's executable (BC_BEATCAR) from a test, as a player's shell would start it.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace bctest {

struct CliRun {
  int code = -1;  // the exit status; -1 when it did not exit by itself
  std::string out;
};

// Runs beatcar with the arguments (shell words); stdout and stderr together.
inline CliRun beatcar(const std::string& args) {
  CliRun r;
  const std::string cmd = std::string(BC_BEATCAR) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) r.out += buf;
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace bctest
