#pragma once
// The game's log: one line per refused or failed step, to the console and to a file under
// $XDG_STATE_HOME/skyshift/. Listeners (tests, the console's event stream) see every line.
#include <fmt/format.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sky::log {

// Debug lines (the game's own chatter) reach the listeners, so the console's events keep them,
// but not the terminal or the log file.
enum class Level { Debug, Info, Warn, Error };

void Write(Level level, std::string_view text);

template <class... Args>
void Debug(fmt::format_string<Args...> f, Args&&... args) {
    Write(Level::Debug, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void Info(fmt::format_string<Args...> f, Args&&... args) {
    Write(Level::Info, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void Warn(fmt::format_string<Args...> f, Args&&... args) {
    Write(Level::Warn, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void Error(fmt::format_string<Args...> f, Args&&... args) {
    Write(Level::Error, fmt::format(f, std::forward<Args>(args)...));
}

using Listener = std::function<void(Level, std::string_view)>;
// Returns an id for RemoveListener.
int AddListener(Listener listener);
void RemoveListener(int id);

// Console output on or off (the headless console turns it off: its events carry the lines).
void SetConsoleOutput(bool on);
// Log file on or off; off by default in tests.
void SetFileOutput(bool on);
// Opens the log file now (with file output on): $XDG_STATE_HOME/skyshift/skyshift.log, 0600,
// in a 0700 folder. When it grows past `maxBytes` it becomes skyshift.1.log (the older ones
// move up to skyshift.<keep>.log, the oldest is dropped), also at start. Returns the file, or
// empty when there is no state folder (the log then stays on the terminal).
std::string OpenFile(std::size_t maxBytes = 1 << 20, int keep = 3);
// The open log file's descriptor, or -1: a crash handler writes its report there.
int FileDescriptor();
// Where the log file is written ($XDG_STATE_HOME/skyshift/skyshift.log), or empty while it is off.
std::filesystem::path FilePath();

// Records every line written while it lives. Tests use it to check the game's log lines.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    bool Contains(std::string_view text) const;
    int Count(std::string_view text) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    int id_;
};

}  // namespace sky::log
