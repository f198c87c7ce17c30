#include "app/CrashLog.h"

#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>

#include "platform/core/Log.h"

namespace skyshift::crash {

namespace {

char gScene[128] = "(none)";
char gLogFile[1024] = "";
volatile sig_atomic_t gReporting = 0;

// Only async-signal-safe calls from here on: write(2), backtrace_symbols_fd, raise.
void Put(int fd, const char* s) {
    if (fd < 0) return;
    std::size_t left = std::strlen(s);
    while (left > 0) {
        const ssize_t n = ::write(fd, s, left);
        if (n <= 0) return;
        s += n;
        left -= static_cast<std::size_t>(n);
    }
}

const char* SignalName(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV (a bad memory access)";
        case SIGBUS:
            return "SIGBUS (a bad memory access)";
        case SIGFPE:
            return "SIGFPE (an arithmetic fault)";
        case SIGILL:
            return "SIGILL (an illegal instruction)";
        case SIGABRT:
            return "SIGABRT (aborted)";
        default:
            return "a fatal signal";
    }
}

// The report's tail, written to the log (or, without one, standard error): version, scene,
// backtrace. Then standard error is told where it went.
void Report(const char* what) {
    const int logFd = sky::log::FileDescriptor();
    const int fd = logFd >= 0 ? logFd : STDERR_FILENO;
    Put(fd, "[critical] skyshift " SKYSHIFT_VERSION " stopped: ");
    Put(fd, what);
    Put(fd, "\n[critical] scene: ");
    Put(fd, gScene);
    Put(fd, "\n[critical] backtrace:\n");
    void* frames[64];
    const int n = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, n, fd);
    Put(STDERR_FILENO, "skyshift: ");
    Put(STDERR_FILENO, what);
    if (logFd >= 0 && gLogFile[0]) {
        Put(STDERR_FILENO, "; what is known is in ");
        Put(STDERR_FILENO, gLogFile);
    }
    Put(STDERR_FILENO, "\n");
}

void OnSignal(int sig) {
    if (!gReporting) {
        gReporting = 1;
        Report(SignalName(sig));
    }
    // Die of the same signal, as the system would have.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void OnTerminate() {
    std::string what = "an uncaught exception";
    if (auto e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            what += ": ";
            what += x.what();
        } catch (...) {
        }
    } else {
        what = "std::terminate";
    }
    if (!gReporting) {
        gReporting = 1;
        Report(what.c_str());
    }
    ::signal(SIGABRT, SIG_DFL);
    std::abort();
}

void Copy(char* to, std::size_t size, std::string_view from) {
    const std::size_t n = std::min(size - 1, from.size());
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

}  // namespace

void Install(const std::string& logFile) {
    Copy(gLogFile, sizeof gLogFile, logFile);
    // backtrace() loads libgcc on its first call: done here, not inside a signal handler.
    void* warm[1];
    ::backtrace(warm, 1);
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(sig, &sa, nullptr);
    std::set_terminate(OnTerminate);
}

void SetScene(std::string_view name) {
    Copy(gScene, sizeof gScene, name.empty() ? "(none)" : name);
}

int Fatal(const std::string& message) {
    // The terminal gets the line below, the log its own.
    sky::log::SetConsoleOutput(false);
    sky::log::Error("fatal: {}", message);
    sky::log::SetConsoleOutput(true);
    std::cerr << "skyshift: " << message;
    if (sky::log::FileDescriptor() >= 0 && gLogFile[0])
        std::cerr << " (the log: " << gLogFile << ")";
    std::cerr << "\n";
    return 1;
}

}  // namespace skyshift::crash
