#pragma once
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/Log.h"

namespace skyshift::fuzz {

inline void Quiet() {
    static bool once = [] {
        sky::log::SetConsoleOutput(false);
        sky::log::SetFileOutput(false);
        return true;
    }();
    (void)once;
}

// A property the code under test broke: said on stderr, then the input is reported as a crash.
inline void Require(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

// A folder of this process below `base`, removed when the process ends normally.
class ScratchDir {
public:
    explicit ScratchDir(const std::filesystem::path& base)
        : dir_(base / ("skyshift-fuzz-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::filesystem::path& path() const { return dir_; }

private:
    std::filesystem::path dir_;
};

// A scratch folder of this process.
inline const std::filesystem::path& Scratch() {
    static ScratchDir dir(std::filesystem::temp_directory_path());
    return dir.path();
}

// The same in memory (/dev/shm where it is a tmpfs, else the temporary folder), for targets that
// create, sync and rename files on every input: the code under test sees the same files and
// calls, without waiting for a disk.
inline const std::filesystem::path& MemoryScratch() {
    static ScratchDir dir([] {
        struct statfs fs {};
        if (::statfs("/dev/shm", &fs) == 0 && fs.f_type == TMPFS_MAGIC &&
            ::access("/dev/shm", W_OK) == 0)
            return std::filesystem::path("/dev/shm");
        return std::filesystem::temp_directory_path();
    }());
    return dir.path();
}

}  // namespace skyshift::fuzz
