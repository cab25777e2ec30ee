#include "platform/crash/crash_handler.h"

#include <cxxabi.h>            // Required for: abi::__cxa_demangle()
#include <elfutils/libdwfl.h>  // Required for: dwfl_linux_proc_report(), dwfl_module_getsrc()
#include <execinfo.h>          // Required for: backtrace()
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <typeinfo>

#include "platform/dynlib/library_calls.h"

namespace bc {

namespace {

// libdw's calls, opened in the background at installCrashHandler (a signal handler cannot open a
// library safely, and most runs never crash: linking it cost every start its loading).
struct DwCalls {
  decltype(&::dwfl_begin) begin;
  decltype(&::dwfl_end) end;
  decltype(&::dwfl_linux_proc_report) procReport;
  decltype(&::dwfl_report_end) reportEnd;
  decltype(&::dwfl_addrmodule) addrModule;
  decltype(&::dwfl_module_addrname) moduleAddrName;
  decltype(&::dwfl_module_info) moduleInfo;
  decltype(&::dwfl_module_getsrc) moduleGetSrc;
  decltype(&::dwfl_lineinfo) lineInfo;
  decltype(Dwfl_Callbacks::find_elf) findElf;
  decltype(Dwfl_Callbacks::find_debuginfo) findDebuginfo;
};

struct Dw {
  using Calls = DwCalls;
  static constexpr const char* sonames[] = {"libdw.so.1"};
  static constexpr const char* package = "libdw1";
  static constexpr const char* feature = "Crash symbols";
  static constexpr std::tuple symbols{
      Symbol{"dwfl_begin", &Calls::begin},
      Symbol{"dwfl_end", &Calls::end},
      Symbol{"dwfl_linux_proc_report", &Calls::procReport},
      Symbol{"dwfl_report_end", &Calls::reportEnd},
      Symbol{"dwfl_addrmodule", &Calls::addrModule},
      Symbol{"dwfl_module_addrname", &Calls::moduleAddrName},
      Symbol{"dwfl_module_info", &Calls::moduleInfo},
      Symbol{"dwfl_module_getsrc", &Calls::moduleGetSrc},
      Symbol{"dwfl_lineinfo", &Calls::lineInfo},
      Symbol{"dwfl_linux_proc_find_elf", &Calls::findElf},
      Symbol{"dwfl_standard_find_debuginfo", &Calls::findDebuginfo},
  };
};

using DwOpening = OnFirstUse<Dw>;

// A signal handler can only reach plain statics: these are the process's crash slots.
std::atomic<int> logFd{-1};
std::atomic<bool> reporting{false};
std::atomic<bool> dwClaimed{false};

void openDw() {
  DwOpening::opened();
}

// True for the one caller that is to open libdw.
bool claimDwOpening() {
  return !dwClaimed.exchange(true);
}

// The calls once opened, or nullptr (missing, or still opening after a bounded wait: a crash at
// start, or one that holds a lock the opening needs, gets addresses without names).
const DwCalls* dw() {
  if (claimDwOpening()) openDw();  // never installed: an ordinary caller, which may open it
  for (int ms = 0; ms < 2000 && !DwOpening::finished(); ++ms) {
    const timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
  }
  const DwOpening::Opened* opened = DwOpening::finished();
  return opened && opened->ok ? &opened->calls : nullptr;
}

void writeAll(int fd, const char* text, size_t size) {
  while (fd >= 0 && size > 0) {
    const ssize_t n = ::write(fd, text, size);
    if (n <= 0) return;
    text += n;
    size -= static_cast<size_t>(n);
  }
}

void say(const std::string& text) {
  writeAll(logFd.load(), text.data(), text.size());
  writeAll(STDERR_FILENO, text.data(), text.size());
}

const char* signalName(int sig) {
  switch (sig) {
    case SIGSEGV:
      return "SIGSEGV (invalid memory access)";
    case SIGBUS:
      return "SIGBUS (bus error)";
    case SIGFPE:
      return "SIGFPE (arithmetic fault)";
    case SIGILL:
      return "SIGILL (illegal instruction)";
    case SIGABRT:
      return "SIGABRT (aborted)";
    default:
      return "signal";
  }
}

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void dieBy(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

void onSignal(int sig) {
  if (reporting.exchange(true)) dieBy(sig);  // a fault while reporting: no second report
  say(std::string("crash: ") + signalName(sig) + "\n");
  writeBacktrace(logFd.load(), 2);
  writeBacktrace(STDERR_FILENO, 2);
  dieBy(sig);
}

void onTerminate() {
  if (!reporting.exchange(true)) {
    std::string what = "crash: uncaught exception";
    if (auto e = std::current_exception()) {
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& x) {
        what += std::string(" (") + typeid(x).name() + "): " + x.what();
      } catch (...) {
        what += " of a type not derived from std::exception";
      }
    } else {
      what = "crash: std::terminate called without an exception";
    }
    say(what + "\n");
    writeBacktrace(logFd.load(), 1);
    writeBacktrace(STDERR_FILENO, 1);
  }
  dieBy(SIGABRT);
}

}  // namespace

void writeBacktrace(int fd, int skipFrames) {
  if (fd < 0) return;
  void* frames[64];
  const int count = ::backtrace(frames, 64);
  const DwCalls* d = dw();
  const Dwfl_Callbacks callbacks{.find_elf = d ? d->findElf : nullptr,
                                 .find_debuginfo = d ? d->findDebuginfo : nullptr,
                                 .section_address = nullptr,
                                 .debuginfo_path = nullptr};
  Dwfl* dwfl = d ? d->begin(&callbacks) : nullptr;
  if (dwfl && (d->procReport(dwfl, getpid()) != 0 || d->reportEnd(dwfl, nullptr, nullptr) != 0)) {
    d->end(dwfl);
    dwfl = nullptr;
  }
  for (int i = skipFrames; i < count; ++i) {
    // A return address points after the call; the call itself is one byte before.
    const auto addr = reinterpret_cast<Dwarf_Addr>(frames[i]) - (i > 0 ? 1 : 0);
    const char* function = nullptr;
    const char* module = nullptr;
    const char* file = nullptr;
    int line = 0;
    if (Dwfl_Module* m = dwfl ? d->addrModule(dwfl, addr) : nullptr) {
      function = d->moduleAddrName(m, addr);
      module = d->moduleInfo(m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
      if (Dwfl_Line* l = d->moduleGetSrc(m, addr))
        file = d->lineInfo(l, nullptr, &line, nullptr, nullptr, nullptr);
    }
    int status = -1;
    char* demangled = function ? abi::__cxa_demangle(function, nullptr, nullptr, &status) : nullptr;
    char buf[1024];
    int n = std::snprintf(buf, sizeof buf, "  #%-2d 0x%016llx %s", i - skipFrames,
                          static_cast<unsigned long long>(addr),
                          status == 0 ? demangled
                          : function  ? function
                                      : "??");
    std::free(demangled);
    if (file && n > 0 && n < static_cast<int>(sizeof buf))
      n += std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), " at %s:%d", file, line);
    else if (module && n > 0 && n < static_cast<int>(sizeof buf))
      n += std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), " in %s", module);
    if (n > static_cast<int>(sizeof buf) - 2) n = static_cast<int>(sizeof buf) - 2;
    buf[n++] = '\n';
    writeAll(fd, buf, static_cast<size_t>(n));
  }
  if (dwfl) d->end(dwfl);
}

void setCrashLogFd(int fd) {
  logFd.store(fd);
}

void installCrashHandler() {
  // Detached: it ends by itself, and a process that exits first waits for the loader anyway.
  if (claimDwOpening()) {
    try {
      std::thread(openDw).detach();
    } catch (const std::system_error&) {
      openDw();
    }
  }
  // backtrace() loads its unwinder on first use: do that now, not inside a signal handler.
  void* warm[1];
  ::backtrace(warm, 1);
  // Its own stack, so a stack overflow can still be reported; libdw needs a roomy one.
  static char altStack[1 << 20];
  stack_t ss{};
  ss.ss_sp = altStack;
  ss.ss_size = sizeof altStack;
  sigaltstack(&ss, nullptr);
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_ONSTACK;
  for (int sig : kSignals) sigaction(sig, &sa, nullptr);
  std::set_terminate(onTerminate);
}

}  // namespace bc
