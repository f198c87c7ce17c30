#include "platform/core/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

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

std::filesystem::path StateDir() {
    if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x) return std::filesystem::path(x) / "skyshift";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::filesystem::path(h) / ".local/state/skyshift";
    return std::filesystem::temp_directory_path() / "skyshift";
}

spdlog::level::level_enum ToSpd(Level l) {
    switch (l) {
        case Level::Warn: return spdlog::level::warn;
        case Level::Error: return spdlog::level::err;
        default: return spdlog::level::info;
    }
}

}  // namespace

void Write(Level level, std::string_view text) {
    State& s = state();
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
                auto dir = StateDir();
                std::filesystem::create_directories(dir);
                s.fileLogger = spdlog::basic_logger_st("skyshift-file", (dir / "skyshift.log").string());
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
