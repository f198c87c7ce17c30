#pragma once
// What the window leaves behind when it dies: a crash signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) or an uncaught exception writes the cause, a backtrace, the version and the scene to
// the log file (log::OpenFile), and standard error says where that is.
#include <string>
#include <string_view>

namespace skyshift::crash {

// Installs the handlers; `logFile` is the log's path as told on standard error (may be empty:
// the report then goes to standard error alone).
void Install(const std::string& logFile);
// The scene a report names (kept in a fixed buffer the signal handler can read).
void SetScene(std::string_view name);
// A fatal error the window stops on: written to the log, and to standard error with where the
// log is. Returns the exit status, 1.
int Fatal(const std::string& message);

}  // namespace skyshift::crash
