// The crash handler on the web: a trap in the page ends in the browser's console with the
// browser's own stack trace; there is no signal to catch and no log file descriptor to write to.
#include "platform/crash/crash_handler.h"

namespace bc {

void installCrashHandler() {}
void setCrashLogFd(int) {}
void writeBacktrace(int, int) {}

}  // namespace bc
