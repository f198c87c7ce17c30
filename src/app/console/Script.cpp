/*
 * Turns a line of console text into a Command, and converts the numbers, dates and hex bytes that
 * commands carry. ParseLine cuts the comment and picks ParseJoined for input commands sharing a
 * frame, or ParseOne for a single command, which splits the words and has the command's table
 * entry check them. ParseJoined runs each piece through ParseOne too. ParseOne leaves the error
 * text untouched for a blank line, so callers must pass in an empty string to tell blank from bad.
 */
#include "app/console/Script.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "platform/core/JsonText.h"

namespace skyshift::console {

bool IsFrameInput(const std::string& name) {
    const CommandInfo* info = FindCommand(name);
    return info && info->input;
}

bool ParseNumber(const std::string& s, double* out) {
    // strtod on "" converts nothing and leaves `end` at position 0, which equals the size, so
    // without the empty test "" would pass as 0.
    if (s.empty() || s.size() > 64) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    // "2.5h" stops at the h, short of the end, and fails. strtod also accepts "inf" and "nan",
    // which isfinite turns away. *out is written only on success.
    if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

bool ParseInt(const std::string& s, long long* out) {
    if (s.empty() || s.size() > 32) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a stale value would
    // reject a good number.
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || end != s.c_str() + s.size()) return false;
    *out = v;
    return true;
}

std::string HexBytes(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The byte must be unsigned: a negative char shifted right would index before the table. 'A'
    // is 65, giving digits 4 and 1, so "41".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bool FromHexBytes(const std::string& hex, std::string* bytes) {
    if (hex.size() % 2 != 0) return false;
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        // Upper-case digits are refused, matching what HexBytes writes.
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // "4f" gives 4 * 16 + 15 = 79. The result gathers in a local, so a bad digit further on
        // leaves *bytes as it was.
        out += static_cast<char>(hi * 16 + lo);
    }
    *bytes = std::move(out);
    return true;
}

bool ParseDateTime(const std::string& s, int* y, int* mo, int* d, int* h, int* mi, int* sec) {
    // Exactly YYYY-MM-DDTHH:MM:SS
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' ||
        s[16] != ':')
        return false;
    // Takes digits only, so signs and spaces fail and no field can be negative. Fields are written
    // as they are read: after a failure the outputs may be partly set.
    auto num = [&](std::size_t at, std::size_t n, int* out) {
        int v = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            v = v * 10 + (s[i] - '0');
        }
        *out = v;
        return true;
    };
    if (!num(0, 4, y) || !num(5, 2, mo) || !num(8, 2, d) || !num(11, 2, h) || !num(14, 2, mi) ||
        !num(17, 2, sec))
        return false;
    // February allows 29 here; the leap-year test below then refuses it in other years, so 2000
    // and 2024 pass and 2100 does not.
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (*y < 1 || *mo < 1 || *mo > 12 || *d < 1 || *d > days[*mo - 1] || *h > 23 || *mi > 59 ||
        *sec > 59)
        return false;
    const bool leap = (*y % 4 == 0 && *y % 100 != 0) || *y % 400 == 0;
    if (*mo == 2 && *d == 29 && !leap) return false;
    return true;
}

namespace {
// Declared ahead because ParseJoined calls it; the definition follows ParseLine.
std::optional<Command> ParseOne(const std::string& text, int line, std::string* error);

// "axis Horizontal 1 ; hold Forward": input commands that share a frame. Only a line that starts
// with an input command is split, so text values of `set` and `pref set` keep their semicolons.
std::optional<Command> ParseJoined(const std::string& text, int line, std::string* error) {
    std::vector<Command> parts;
    std::size_t from = 0;
    while (true) {
        const std::size_t semi = text.find(';', from);
        const std::string piece =
            text.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
        auto c = ParseOne(piece, line, error);
        if (!c) {
            // A blank piece, as after the last semicolon in "hold Forward ;", comes back with no
            // error text, so one is supplied here.
            if (error && error->empty()) *error = "an empty command between semicolons";
            return std::nullopt;
        }
        if (!IsFrameInput(c->name)) {
            if (error)
                *error = "\"" + c->name +
                         "\" cannot share a frame: only input commands are joined by \";\"";
            return std::nullopt;
        }
        parts.push_back(std::move(*c));
        if (semi == std::string::npos) break;
        from = semi + 1;
    }
    Command head = std::move(parts.front());
    // "a ; b ; c" becomes a with {b, c} in `together`. The moved-out head still occupies the first
    // slot, hence begin() + 1.
    head.together.assign(std::make_move_iterator(parts.begin() + 1),
                         std::make_move_iterator(parts.end()));
    return head;
}
}  // namespace

std::optional<Command> ParseLine(const std::string& raw, int line, std::string* error) {
    std::string text = raw;
    // The comment goes first, so a semicolon inside it cannot split the line. This also means a
    // '#' in a text value ends that value.
    if (auto hash = text.find('#'); hash != std::string::npos) text.resize(hash);
    if (text.find(';') != std::string::npos) {
        std::istringstream first(text);
        std::string name;
        first >> name;
        if (IsFrameInput(name)) return ParseJoined(text, line, error);
    }
    return ParseOne(text, line, error);
}

namespace {
std::optional<Command> ParseOne(const std::string& text, int line, std::string* error) {
    std::istringstream in(text);
    Command c;
    c.line = line;
    if (!(in >> c.name)) return std::nullopt;
    std::string w;
    while (in >> w) c.args.push_back(w);
    const CommandInfo* info = FindCommand(c.name);
    std::string why;
    if (!info)
        why = "unknown command \"" + c.name + "\"";
    else if (!info->parse(c, text))
        why = "usage: " + c.name + (*info->usage ? std::string(" ") + info->usage : "");
    else
        return c;
    if (error) *error = why;
    return std::nullopt;
}
}  // namespace

}  // namespace skyshift::console
