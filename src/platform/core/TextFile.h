#pragma once
// Reads a whole text file (a scene, a prefab, the asset catalogue) into memory, or says why it
// cannot: every failure is one message naming the file and the reason.
#include <cstdint>
#include <filesystem>
#include <string>

namespace sky {

// The largest file ReadTextFile takes by default. The biggest scene is a few hundred kilobytes;
// anything near this is not one of ours, and is refused rather than read into memory.
inline constexpr std::uintmax_t kMaxTextFileBytes = 16u << 20;

// Reads `file` whole into `*text` (bytes as they are, no line-ending changes). On failure returns
// false, leaves `*text` empty and sets `*error` (when given) to
// "<file>: cannot be read (<reason>)", the reason being one of: no such file, it is a directory,
// a part of its path is not a directory, it is not a regular file, permission denied, it is
// larger than the limit, or the system's word for another failed open or read.
bool ReadTextFile(const std::filesystem::path& file, std::string* text, std::string* error,
                  std::uintmax_t maxBytes = kMaxTextFileBytes);

}  // namespace sky
