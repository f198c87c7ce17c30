#pragma once
// Text from outside (a console line, a stored key, a file name) may hold any bytes. The game
// keeps it as given; what it writes for people and programs to read (log lines, events) is
// valid UTF-8.
#include <string>
#include <string_view>

namespace sky {

// True when `text` is valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsUtf8(std::string_view text);
// `text` as it is when valid UTF-8; else each byte that does not fit is written as the four
// characters \xHH ("\xFF"), so the reader sees which byte it was.
std::string ToUtf8(std::string_view text);

}  // namespace sky
