#pragma once
// JSON in and out for every reader and writer of the game: input nested deeper than a limit is
// refused before it is parsed (nothing that walks a document can then run out of stack), and
// output is always valid UTF-8, whatever bytes the text it carries holds.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace sky {

// Our deepest file (a scene) nests 20 levels; this leaves room for any hand-written one.
inline constexpr int kMaxJsonDepth = 128;

// Parses `text` into `*out`. On failure returns false and sets `*error` to "<source>: <reason>":
// not valid JSON (with the parser's words), or nested deeper than `maxDepth` levels (with the
// line where the limit was passed).
bool ParseJson(std::string_view text, const std::string& source, nlohmann::json* out,
               std::string* error, int maxDepth = kMaxJsonDepth);

// The first line at which `text` opens more than `maxDepth` arrays and objects at once (brackets
// inside strings do not count), or 0 when it never does.
int LineDeeperThan(std::string_view text, int maxDepth);

// One line of JSON (or indented, with `indent` >= 0). Keys and text that are not UTF-8 are
// written as ToUtf8 gives them (each stray byte as \xHH), so the line is always valid UTF-8 JSON.
std::string DumpJson(const nlohmann::json& j, int indent = -1);

}  // namespace sky
