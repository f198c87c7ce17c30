#include "app/console/Script.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/JsonText.h"

namespace skyshift::console {

const std::vector<std::pair<std::string, std::string>>& CommandList() {
    static const std::vector<std::pair<std::string, std::string>> list = {
        {"wait", "SECONDS"},
        {"frames", "N"},
        {"until-scene", "NAME [SECONDS]"},
        {"tap", "OPERATION [INT]"},
        {"pointer", "down|up TYPE | down|up at X Y [ID]"},
        {"drag", "TYPE DX DY | at X Y DX DY [ID]"},
        {"touch", "[X Y]"},
        {"mouse", "X Y up|down"},
        {"finger", "X Y | up"},
        {"screen", "WIDTH HEIGHT"},
        {"axis", "NAME VALUE"},
        {"hold", "NAME"},
        {"release", "NAME"},
        {"press", "NAME"},
        {"clock", "+HOURS | -HOURS | set YYYY-MM-DDTHH:MM:SS"},
        {"pref", "set KEY int|float|text VALUE | get KEY"},
        {"prefs", ""},
        {"inspect", "PATH"},
        {"set", "PATH VALUE"},
        {"load", "NAME"},
        {"scene", ""},
        {"quit", ""},
        {"kill", "TAG [N]"},
        {"hurt", "AMOUNT"},
        {"goto", "TAG"},
        {"state", ""},
        {"store", "{\"key\"|\"keyBytes\":KEY,\"int\"|\"float\"|\"text\"|\"textBytes\":VALUE}"},
        {"run", "[version=V] [seed=N] [clock=YYYY-MM-DDTHH:MM:SS] [garage=browse|custom] [fps=N] [scene=NAME] [store=fresh|kept|listed]"},
    };
    return list;
}

bool IsFrameInput(const std::string& name) {
    static const char* const inputs[] = {"tap",   "pointer", "drag",   "touch", "axis",  "hold",  "release",
                                          "press", "clock",   "load",   "mouse", "finger", "screen"};
    return std::any_of(std::begin(inputs), std::end(inputs), [&](const char* n) { return name == n; });
}

bool ParseNumber(const std::string& s, double* out) {
    if (s.empty() || s.size() > 64) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

bool ParseInt(const std::string& s, long long* out) {
    if (s.empty() || s.size() > 32) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || end != s.c_str() + s.size()) return false;
    *out = v;
    return true;
}

std::string HexBytes(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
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
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    *bytes = std::move(out);
    return true;
}

bool ParseDateTime(const std::string& s, int* y, int* mo, int* d, int* h, int* mi, int* sec) {
    // Exactly YYYY-MM-DDTHH:MM:SS
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':') return false;
    auto num = [&](std::size_t at, std::size_t n, int* out) {
        int v = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            v = v * 10 + (s[i] - '0');
        }
        *out = v;
        return true;
    };
    if (!num(0, 4, y) || !num(5, 2, mo) || !num(8, 2, d) || !num(11, 2, h) || !num(14, 2, mi) || !num(17, 2, sec))
        return false;
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (*y < 1 || *mo < 1 || *mo > 12 || *d < 1 || *d > days[*mo - 1] || *h > 23 || *mi > 59 || *sec > 59) return false;
    const bool leap = (*y % 4 == 0 && *y % 100 != 0) || *y % 400 == 0;
    if (*mo == 2 && *d == 29 && !leap) return false;
    return true;
}

namespace {
std::optional<Command> ParseOne(const std::string& text, int line, std::string* error);

// "axis Horizontal 1 ; hold Forward": input commands that share a frame. Only a line that starts
// with an input command is split, so text values of `set` and `pref set` keep their semicolons.
std::optional<Command> ParseJoined(const std::string& text, int line, std::string* error) {
    std::vector<Command> parts;
    std::size_t from = 0;
    while (true) {
        const std::size_t semi = text.find(';', from);
        const std::string piece = text.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
        auto c = ParseOne(piece, line, error);
        if (!c) {
            if (error && error->empty()) *error = "an empty command between semicolons";
            return std::nullopt;
        }
        if (!IsFrameInput(c->name)) {
            if (error) *error = "\"" + c->name + "\" cannot share a frame: only input commands are joined by \";\"";
            return std::nullopt;
        }
        parts.push_back(std::move(*c));
        if (semi == std::string::npos) break;
        from = semi + 1;
    }
    Command head = std::move(parts.front());
    head.together.assign(std::make_move_iterator(parts.begin() + 1), std::make_move_iterator(parts.end()));
    return head;
}
}  // namespace

std::optional<Command> ParseLine(const std::string& raw, int line, std::string* error) {
    std::string text = raw;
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
    // The last argument of `set` and `pref set` may contain spaces (text values): keep the rest whole.
    std::string w;
    while (in >> w) c.args.push_back(w);
    auto fail = [&](const std::string& why) -> std::optional<Command> {
        if (error) *error = why;
        return std::nullopt;
    };
    const auto& list = CommandList();
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.first == c.name; });
    if (it == list.end()) return fail("unknown command \"" + c.name + "\"");
    const auto n = c.args.size();
    const std::string usage = "usage: " + c.name + (it->second.empty() ? "" : " " + it->second);
    double num = 0;
    long long i = 0;
    if (c.name == "wait" && !(n == 1 && ParseNumber(c.args[0], &num) && num >= 0)) return fail(usage);
    if (c.name == "frames" && !(n == 1 && ParseInt(c.args[0], &i) && i >= 0)) return fail(usage);
    if (c.name == "until-scene" && !(n == 1 || (n == 2 && ParseNumber(c.args[1], &num) && num >= 0))) return fail(usage);
    if (c.name == "tap" && !(n == 1 || (n == 2 && ParseInt(c.args[1], &i)))) return fail(usage);
    // Numbers from position `from` on; `optionalId`: one more, a pointer id from 0.
    auto numbers = [&](std::size_t from, std::size_t count, bool optionalId) {
        if (n != from + count && !(optionalId && n == from + count + 1)) return false;
        for (std::size_t k = from; k < from + count; ++k)
            if (!ParseNumber(c.args[k], &num)) return false;
        return n == from + count || (ParseInt(c.args[n - 1], &i) && i >= 0 && i <= 9);
    };
    if (c.name == "pointer") {
        const bool downUp = n >= 1 && (c.args[0] == "down" || c.args[0] == "up");
        const bool byType = n == 2 && c.args[1] != "at";
        const bool atPoint = n >= 2 && c.args[1] == "at" && numbers(2, 2, true);
        if (!downUp || !(byType || atPoint)) return fail(usage);
    }
    if (c.name == "drag") {
        const bool byType = n == 3 && c.args[0] != "at" && ParseNumber(c.args[1], &num) && ParseNumber(c.args[2], &num);
        const bool atPoint = n >= 1 && c.args[0] == "at" && numbers(1, 4, true);
        if (!byType && !atPoint) return fail(usage);
    }
    if (c.name == "mouse" && !(n == 3 && ParseNumber(c.args[0], &num) && ParseNumber(c.args[1], &num) &&
                               (c.args[2] == "up" || c.args[2] == "down")))
        return fail(usage);
    if (c.name == "finger" && !((n == 1 && c.args[0] == "up") || numbers(0, 2, false))) return fail(usage);
    if (c.name == "screen") {
        double w = 0, h = 0;
        if (!(n == 2 && ParseNumber(c.args[0], &w) && ParseNumber(c.args[1], &h) && w >= 1 && h >= 1 && w <= 16384 &&
              h <= 16384))
            return fail(usage);
    }
    if (c.name == "store") {
        // One key of the store a recording started from: the rest of the line is a JSON object.
        nlohmann::json j;
        const auto pos = text.find("store") + 5;
        if (!sky::ParseJson(text.substr(pos), "store", &j, nullptr)) return fail(usage);
        // Text that is not UTF-8 comes as its bytes in hexadecimal.
        auto textOf = [&](const char* plain, const char* bytes, std::string* out) {
            if (j.contains(plain)) {
                if (!j[plain].is_string()) return false;
                *out = j[plain].get<std::string>();
                return true;
            }
            return j.contains(bytes) && j[bytes].is_string() && FromHexBytes(j[bytes].get<std::string>(), out);
        };
        std::string key, value;
        if (!j.is_object() || j.size() != 2 || !textOf("key", "keyBytes", &key)) return fail(usage);
        if (j.contains("int") && j["int"].is_number_integer() && j["int"].get<long long>() >= INT32_MIN &&
            j["int"].get<long long>() <= INT32_MAX)
            c.args = {key, "int", std::to_string(j["int"].get<long long>())};
        else if (j.contains("float") && j["float"].is_number())
            c.args = {key, "float", nlohmann::json(j["float"].get<double>()).dump()};
        else if (textOf("text", "textBytes", &value))
            c.args = {key, "text", value};
        else
            return fail(usage);
        return c;
    }
    if (c.name == "touch" && !(n == 0 || (n == 2 && ParseNumber(c.args[0], &num) && ParseNumber(c.args[1], &num))))
        return fail(usage);
    if (c.name == "axis") {
        // Control names may hold spaces ("Mouse X"): the value is the last word.
        if (!(n >= 2 && ParseNumber(c.args[n - 1], &num))) return fail(usage);
        std::string name = c.args[0];
        for (std::size_t k = 1; k + 1 < n; ++k) name += " " + c.args[k];
        c.args = {name, c.args[n - 1]};
    }
    if ((c.name == "hold" || c.name == "release" || c.name == "press" || c.name == "load" || c.name == "goto" ||
         c.name == "inspect") && n != 1)
        return fail(usage);
    if (c.name == "clock") {
        int y, mo, d, h, mi, s;
        const bool rel = n == 1 && !c.args[0].empty() && (c.args[0][0] == '+' || c.args[0][0] == '-') &&
                         ParseNumber(c.args[0], &num);
        const bool abs = n == 2 && c.args[0] == "set" && ParseDateTime(c.args[1], &y, &mo, &d, &h, &mi, &s);
        if (!rel && !abs) return fail(usage);
    }
    if (c.name == "pref") {
        const bool get = n == 2 && c.args[0] == "get";
        bool set = n >= 4 && c.args[0] == "set" && (c.args[2] == "int" || c.args[2] == "float" || c.args[2] == "text");
        if (set && c.args[2] == "int") set = n == 4 && ParseInt(c.args[3], &i) && i >= INT32_MIN && i <= INT32_MAX;
        if (set && c.args[2] == "float") set = n == 4 && ParseNumber(c.args[3], &num);
        if (!get && !set) return fail(usage);
        if (set && c.args[2] == "text") {
            // Text keeps its inner spaces: everything after the type word.
            auto pos = text.find(" text ");
            std::string value = text.substr(pos + 6);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\r' || value.back() == '\t')) value.pop_back();
            c.args.resize(3);
            c.args.push_back(value);
        }
    }
    if ((c.name == "prefs" || c.name == "scene" || c.name == "quit" || c.name == "state") && n != 0) return fail(usage);
    if (c.name == "set") {
        if (n < 2) return fail(usage);
        auto pos = text.find(c.args[0]) + c.args[0].size();
        std::string value = text.substr(pos);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\r' || value.back() == '\t')) value.pop_back();
        c.args.resize(1);
        c.args.push_back(value);
    }
    if (c.name == "run") {
        for (const auto& kv : c.args) {
            const auto eq = kv.find('=');
            const std::string key = eq == std::string::npos ? kv : kv.substr(0, eq);
            if (eq == std::string::npos ||
                (key != "version" && key != "seed" && key != "clock" && key != "garage" && key != "fps" && key != "store" &&
                 key != "scene"))
                return fail(usage);
        }
    }
    if (c.name == "kill" && !(n == 1 || (n == 2 && ParseInt(c.args[1], &i) && i >= 1))) return fail(usage);
    if (c.name == "hurt" && !(n == 1 && ParseInt(c.args[0], &i) && i >= 0 && i <= INT32_MAX)) return fail(usage);
    return c;
}
}  // namespace

}  // namespace skyshift::console
