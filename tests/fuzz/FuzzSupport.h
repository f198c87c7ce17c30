#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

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

// A scratch folder of this process.
inline std::filesystem::path Scratch() {
    static std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("skyshift-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

}  // namespace skyshift::fuzz
