// Last words of a dying process: on SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT or an uncaught
// exception, a line naming the cause and a backtrace (function, source file and line, resolved
// with libdw from the running process's own modules) are written to a file descriptor (the log's),
// then the process dies as it would have (the signal's default action, so the exit status and a
// core dump stay the same).
//
// installCrashHandler() is called once at start-up; setCrashLogFd() whenever the log's file
// changes (-1: none, then stderr only). The report always also goes to stderr. The handler runs
// once: a fault inside it ends the process at once. Frames are collected with glibc's backtrace()
// and symbolised on the spot; that is not async-signal-safe, which is acceptable for a process
// that is about to die anyway. Depends on libdw (elfutils), opened on a thread of its own at
// installCrashHandler(); a report before it is open waits for it (at most 2 s), and without it
// frames are addresses only.
#pragma once

namespace bc {

void installCrashHandler();
void setCrashLogFd(int fd);

// Writes the backtrace of the calling thread to fd (for tests and the handler).
void writeBacktrace(int fd, int skipFrames = 0);

}  // namespace bc
