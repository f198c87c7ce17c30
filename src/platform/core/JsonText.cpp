/*
 * Guards JSON on its way in and out. ParseJson scans the raw text for depth before handing it to
 * the parser, and DumpJson tries a plain dump first, rebuilding the document with escaped text
 * only when that one throws.
 */
#include "platform/core/JsonText.h"

#include "platform/core/Utf8.h"

namespace sky {

// Counts open brackets without checking that they match. With maxDepth 2, "[[[" returns at the
// third bracket, when depth becomes 3.
int LineDeeperThan(std::string_view text, int maxDepth) {
    int depth = 0, line = 1;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (c == '\n') ++line;
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return line;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return 0;
}

bool ParseJson(std::string_view text, const std::string& source, nlohmann::json* out,
               std::string* error, int maxDepth) {
    auto fail = [&](const std::string& why) {
        if (error) *error = source + ": " + why;
        return false;
    };
    // The parser itself keeps its own stack, but copying, printing and walking a document
    // recurse: a limit here keeps every one of them safe.
    if (const int line = LineDeeperThan(text, maxDepth); line > 0)
        return fail("nested deeper than " + std::to_string(maxDepth) + " levels (line " +
                    std::to_string(line) + ")");
    // The assignment happens only after a successful parse, so `*out` is untouched on failure.
    try {
        *out = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        return fail(std::string("not valid JSON: ") + e.what());
    }
    return true;
}

namespace {
// Rebuilds the document recursively, keys included. Two keys that come out the same after ToUtf8
// share one entry, and the later value wins.
nlohmann::json Utf8Copy(const nlohmann::json& j) {
    if (j.is_string()) return ToUtf8(j.get_ref<const std::string&>());
    if (j.is_array()) {
        nlohmann::json a = nlohmann::json::array();
        for (const auto& v : j) a.push_back(Utf8Copy(v));
        return a;
    }
    if (j.is_object()) {
        nlohmann::json o = nlohmann::json::object();
        for (const auto& [k, v] : j.items()) o[ToUtf8(k)] = Utf8Copy(v);
        return o;
    }
    return j;
}
}  // namespace

std::string DumpJson(const nlohmann::json& j, int indent) {
    try {
        // The default error handler is strict: it throws type_error on invalid UTF-8.
        return j.dump(indent);
    } catch (const nlohmann::json::type_error&) {
        // Text that is not UTF-8 somewhere in it (rare): written with its stray bytes escaped.
        return Utf8Copy(j).dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

}  // namespace sky
