/*
 * Sends each log line to the terminal, to a size-rotated file and to registered listeners, all
 * from one shared State. Write makes the text valid UTF-8 once, then passes it to each output that
 * is on. Both loggers are created on first use, and OpenFile turns file output off if it cannot
 * open the file. Neither the state nor the sinks take a lock, so calls must not overlap between
 * threads.
 */
#include "platform/core/Log.h"

#include <fcntl.h>
#include <spdlog/details/null_mutex.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "platform/core/Paths.h"
#include "platform/core/Utf8.h"

namespace sky::log {
namespace {

// The log file's descriptor for a crash handler (read from a signal handler: a lock-free atomic).
std::atomic<int> gFileFd{-1};

// The log file: created 0600 (also when rotated), size-rotated to skyshift.N.log.
class PrivateRotatingSink : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
public:
    // A file already at the limit from an earlier run is rotated before opening. A missing file
    // sets `ec` and skips that step.
    PrivateRotatingSink(std::filesystem::path file, std::size_t maxBytes, int keep)
        : file_(std::move(file)), max_(maxBytes), keep_(keep) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(file_, ec);
        if (!ec && size >= max_) Rotate();
        Open();
    }
    ~PrivateRotatingSink() override { Close(); }
    int fd() const { return fd_; }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        // A line is never split between files: with a limit of 100, 90 bytes written and a line of
        // 20, the file rotates first. The size_ > 0 test lets a line longer than the limit go into
        // an empty file instead of rotating for nothing.
        if (fd_ >= 0 && size_ + line.size() > max_ && size_ > 0) {
            Close();
            Rotate();
            Open();
        }
        if (fd_ < 0) return;
        const char* p = line.data();
        std::size_t left = line.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_, p, left);
            if (n <= 0) break;  // a full disk loses log lines, never the game
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        size_ += line.size();
    }
    void flush_() override {}

private:
    std::filesystem::path Numbered(int n) const {
        return file_.parent_path() /
               (file_.stem().string() + "." + std::to_string(n) + file_.extension().string());
    }
    // Moves from the highest number down so that no file overwrites one still to be moved. With
    // keep_ 3: .3 is removed, .2 becomes .3, .1 becomes .2 and the current file becomes .1. Errors
    // are ignored, as some of the numbers may not exist yet.
    void Rotate() {
        std::error_code ec;
        std::filesystem::remove(Numbered(keep_), ec);
        for (int n = keep_ - 1; n >= 1; --n)
            std::filesystem::rename(Numbered(n), Numbered(n + 1), ec);
        std::filesystem::rename(file_, Numbered(1), ec);
    }
    void Open() {
        fd_ = paths::OpenPrivate(file_, O_WRONLY | O_CREAT | O_APPEND);
        gFileFd = fd_;
        std::error_code ec;
        // O_APPEND continues an existing file, so its present size counts towards the limit.
        const auto size = std::filesystem::file_size(file_, ec);
        size_ = ec ? 0 : static_cast<std::size_t>(size);
    }
    void Close() {
        // Cleared before the close, so a handler reading it from here on gets -1 and not a closed
        // descriptor.
        gFileFd = -1;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    std::filesystem::path file_;
    std::size_t max_;
    int keep_;
    int fd_ = -1;
    std::size_t size_ = 0;
};

struct State {
    std::map<int, Listener> listeners;
    int nextId = 1;
    bool console = true;
    bool file = false;
    std::shared_ptr<spdlog::logger> consoleLogger;
    std::shared_ptr<spdlog::logger> fileLogger;
    std::shared_ptr<PrivateRotatingSink> fileSink;
    std::string filePath;
};

State& state() {
    static State s;
    return s;
}

spdlog::level::level_enum ToSpd(Level l) {
    switch (l) {
        case Level::Debug:
            return spdlog::level::debug;
        case Level::Warn:
            return spdlog::level::warn;
        case Level::Error:
            return spdlog::level::err;
        default:
            return spdlog::level::info;
    }
}

}  // namespace

void Write(Level level, std::string_view raw) {
    State& s = state();
    // A line may quote text from outside (a command, a key, a file name): written as UTF-8.
    const std::string safe = IsUtf8(raw) ? std::string() : ToUtf8(raw);
    // An empty `safe` means the text was already valid, which avoids a copy for ordinary lines.
    const std::string_view text = safe.empty() ? raw : std::string_view(safe);
    if (s.console) {
        if (!s.consoleLogger) {
            s.consoleLogger = spdlog::stderr_color_st("skyshift");
            s.consoleLogger->set_pattern("%^[%l]%$ %v");
        }
        // The text goes in as an argument, so braces in it are not read as format fields.
        s.consoleLogger->log(ToSpd(level), "{}", text);
    }
    if (s.file) {
        if (!s.fileLogger) OpenFile();
        if (s.fileLogger) s.fileLogger->log(ToSpd(level), "{}", text);
    }
    // Copy: a listener may remove itself.
    auto listeners = s.listeners;
    // Called in order of id. A listener added during this loop first hears the next line.
    for (auto& [id, l] : listeners) l(level, text);
}

int AddListener(Listener listener) {
    State& s = state();
    int id = s.nextId++;
    s.listeners.emplace(id, std::move(listener));
    return id;
}

void RemoveListener(int id) {
    state().listeners.erase(id);
}
void SetConsoleOutput(bool on) {
    state().console = on;
}
void SetFileOutput(bool on) {
    State& s = state();
    s.file = on;
    if (!on) {
        // The logger and the state both hold the sink, so both must let go before its destructor
        // closes the file.
        s.fileLogger.reset();
        s.fileSink.reset();
        s.filePath.clear();
    }
}

// When the file is already open, the arguments are ignored and the current path is returned.
std::string OpenFile(std::size_t maxBytes, int keep) {
    State& s = state();
    if (!s.file) return {};
    if (s.fileLogger) return s.filePath;
    // No state folder (no home for this account): the log stays on the terminal.
    const auto dir = paths::StateDir();
    if (dir.empty() || !paths::MakePrivateDirs(dir)) {
        // Turned off so that Write does not try again on every line; SetFileOutput(true) allows
        // another attempt.
        s.file = false;
        return {};
    }
    const auto file = dir / "skyshift.log";
    // At least one old file is kept, because Rotate moves the current file to .1 in any case.
    auto sink = std::make_shared<PrivateRotatingSink>(file, maxBytes, std::max(1, keep));
    if (sink->fd() < 0) {
        s.file = false;  // a log file we cannot open must not stop the game
        return {};
    }
    s.fileSink = sink;
    s.fileLogger = std::make_shared<spdlog::logger>("skyshift-file", sink);
    s.fileLogger->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
    s.filePath = file.string();
    return s.filePath;
}

int FileDescriptor() {
    return gFileFd.load();
}

// Gives the path as soon as file output is on, even before the first line has opened the file.
std::filesystem::path FilePath() {
    const auto dir = paths::StateDir();
    return state().file && !dir.empty() ? dir / "skyshift.log" : std::filesystem::path();
}

Capture::Capture() {
    // The text is copied because the view may refer to a local string in Write. The listener holds
    // `this`, so the destructor has to remove it.
    id_ = AddListener([this](Level, std::string_view t) { lines_.emplace_back(t); });
}
Capture::~Capture() {
    RemoveListener(id_);
}

bool Capture::Contains(std::string_view text) const {
    return Count(text) > 0;
}

// Counts lines, not occurrences: a line holding the text twice counts once, and an empty text
// matches every line.
int Capture::Count(std::string_view text) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

}  // namespace sky::log
