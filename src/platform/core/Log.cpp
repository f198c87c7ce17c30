#include "platform/core/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "platform/core/Paths.h"

#include "platform/core/Utf8.h"

namespace sky::log {
namespace {

struct State {
    std::map<int, Listener> listeners;
    int nextId = 1;
    bool console = true;
    bool file = false;
    std::shared_ptr<spdlog::logger> consoleLogger;
    std::shared_ptr<spdlog::logger> fileLogger;
};

State& state() {
    static State s;
    return s;
}

spdlog::level::level_enum ToSpd(Level l) {
    switch (l) {
        case Level::Warn: return spdlog::level::warn;
        case Level::Error: return spdlog::level::err;
        default: return spdlog::level::info;
    }
}

}  // namespace

void Write(Level level, std::string_view raw) {
    State& s = state();
    // A line may quote text from outside (a command, a key, a file name): written as UTF-8.
    const std::string safe = IsUtf8(raw) ? std::string() : ToUtf8(raw);
    const std::string_view text = safe.empty() ? raw : std::string_view(safe);
    if (s.console) {
        if (!s.consoleLogger) {
            s.consoleLogger = spdlog::stderr_color_st("skyshift");
            s.consoleLogger->set_pattern("%^[%l]%$ %v");
        }
        s.consoleLogger->log(ToSpd(level), "{}", text);
    }
    if (s.file) {
        if (!s.fileLogger) {
            try {
                // No state folder (no home for this account): the log stays on the console.
                const auto dir = paths::StateDir();
                const auto file = FilePath();
                if (dir.empty() || !paths::MakePrivateDirs(dir))
                    throw std::runtime_error("no state folder");
                if (const int fd = paths::OpenPrivate(file, O_WRONLY | O_CREAT | O_APPEND); fd >= 0)
                    ::close(fd);
                s.fileLogger = spdlog::basic_logger_st("skyshift-file", file.string());
                s.fileLogger->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
                s.fileLogger->flush_on(spdlog::level::info);
            } catch (const std::exception&) {
                s.file = false;  // a log file we cannot open must not stop the game
            }
        }
        if (s.fileLogger) s.fileLogger->log(ToSpd(level), "{}", text);
    }
    // Copy: a listener may remove itself.
    auto listeners = s.listeners;
    for (auto& [id, l] : listeners) l(level, text);
}

int AddListener(Listener listener) {
    State& s = state();
    int id = s.nextId++;
    s.listeners.emplace(id, std::move(listener));
    return id;
}

void RemoveListener(int id) { state().listeners.erase(id); }
void SetConsoleOutput(bool on) { state().console = on; }
void SetFileOutput(bool on) { state().file = on; }
std::filesystem::path FilePath() {
    const auto dir = paths::StateDir();
    return state().file && !dir.empty() ? dir / "skyshift.log" : std::filesystem::path();
}

Capture::Capture() {
    id_ = AddListener([this](Level, std::string_view t) { lines_.emplace_back(t); });
}
Capture::~Capture() { RemoveListener(id_); }

bool Capture::Contains(std::string_view text) const { return Count(text) > 0; }

int Capture::Count(std::string_view text) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

}  // namespace sky::log
