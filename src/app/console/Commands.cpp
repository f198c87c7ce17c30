// The console's commands, each written once: its name, its forms, whether it gives input to a
// frame, the check of its arguments and the console operation that runs it.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "app/console/Console.h"
#include "app/console/Script.h"
#include "platform/core/JsonText.h"

namespace skyshift::console {

namespace {

using Args = std::vector<std::string>;

// Only tells whether the word parses. The value is thrown away and the word stays in the args as
// text, so the operation that runs later parses it a second time and relies on this check.
bool Number(const std::string& s) {
    double v = 0;
    return ParseNumber(s, &v);
}
bool NonNegativeNumber(const std::string& s) {
    double v = 0;
    return ParseNumber(s, &v) && v >= 0;
}
// The range is looked at only once the parse has succeeded, so a word that is no integer fails
// whatever `least` is.
bool IntAtLeast(const std::string& s, long long least) {
    long long v = 0;
    return ParseInt(s, &v) && v >= least;
}

// Numbers from position `from` on; `optionalId`: one more, a pointer id 0 to 9.
bool Numbers(const Args& a, std::size_t from, std::size_t count, bool optionalId) {
    const auto n = a.size();
    // The length is settled before an element is read. For the point form of drag (from 1, count
    // 4, optional id) 5 or 6 words pass: at X Y DX DY, then perhaps ID.
    if (n != from + count && !(optionalId && n == from + count + 1)) return false;
    for (std::size_t k = from; k < from + count; ++k)
        if (!Number(a[k])) return false;
    long long id = 0;
    // The last word is parsed as an id only when there is one word more than the numbers need;
    // otherwise the first test already answers.
    return n == from + count || (ParseInt(a[n - 1], &id) && id >= 0 && id <= 9);
}

// The words after `after` in the line, outer blanks removed: a text value that keeps its spaces.
std::string TrimmedRest(const std::string& text, std::size_t from) {
    // A start beyond the end gives an empty value; substr would throw there.
    std::string value = from < text.size() ? text.substr(from) : std::string();
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
    // A carriage return is removed only at this end, where a line from a CRLF file carries it.
    while (!value.empty() && (value.back() == ' ' || value.back() == '\r' || value.back() == '\t'))
        value.pop_back();
    return value;
}

// The checks share one signature so that the table can hold them: the command with its split
// words, and the whole line for those whose value keeps its spaces. A check may also rewrite
// c.args into the shape its operation reads.
bool NoArgs(Command& c, const std::string&) {
    return c.args.empty();
}
bool OneWord(Command& c, const std::string&) {
    return c.args.size() == 1;
}

bool ParseWait(Command& c, const std::string&) {
    return c.args.size() == 1 && NonNegativeNumber(c.args[0]);
}
bool ParseFrames(Command& c, const std::string&) {
    return c.args.size() == 1 && IntAtLeast(c.args[0], 0);
}
// The second word, when given, is a time limit in seconds; the operation supplies its own limit
// when it is left out.
bool ParseUntilScene(Command& c, const std::string&) {
    const auto n = c.args.size();
    return n == 1 || (n == 2 && NonNegativeNumber(c.args[1]));
}
bool ParseTap(Command& c, const std::string&) {
    long long i = 0;
    const auto n = c.args.size();
    return n == 1 || (n == 2 && ParseInt(c.args[1], &i));
}
bool ParsePointer(Command& c, const std::string&) {
    const Args& a = c.args;
    const auto n = a.size();
    const bool downUp = n >= 1 && (a[0] == "down" || a[0] == "up");
    // The word "at" is kept for the point form, so "down at" with no coordinates matches neither
    // form and is refused.
    const bool byType = n == 2 && a[1] != "at";
    const bool atPoint = n >= 2 && a[1] == "at" && Numbers(a, 2, 2, true);
    return downUp && (byType || atPoint);
}
bool ParseDrag(Command& c, const std::string&) {
    const Args& a = c.args;
    const auto n = a.size();
    // Three words with numbers in the last two, as in "TYPE 50 0". A first word "at" can only
    // start the point form, which needs at least five words.
    const bool byType = n == 3 && a[0] != "at" && Number(a[1]) && Number(a[2]);
    const bool atPoint = n >= 1 && a[0] == "at" && Numbers(a, 1, 4, true);
    return byType || atPoint;
}
bool ParseMouse(Command& c, const std::string&) {
    const Args& a = c.args;
    return a.size() == 3 && Number(a[0]) && Number(a[1]) && (a[2] == "up" || a[2] == "down");
}
bool ParseFinger(Command& c, const std::string&) {
    return (c.args.size() == 1 && c.args[0] == "up") || Numbers(c.args, 0, 2, false);
}
// Both sides must lie from 1 to 16384, the ends included, so a zero or negative size never reaches
// the UI.
bool ParseScreen(Command& c, const std::string&) {
    double w = 0, h = 0;
    return c.args.size() == 2 && ParseNumber(c.args[0], &w) && ParseNumber(c.args[1], &h) &&
           w >= 1 && h >= 1 && w <= 16384 && h <= 16384;
}
bool ParseTouch(Command& c, const std::string&) {
    const auto n = c.args.size();
    return n == 0 || (n == 2 && Number(c.args[0]) && Number(c.args[1]));
}
bool ParseAxis(Command& c, const std::string&) {
    // Control names may hold spaces ("Mouse X"): the value is the last word.
    Args& a = c.args;
    const auto n = a.size();
    if (!(n >= 2 && Number(a[n - 1]))) return false;
    std::string name = a[0];
    // All words but the last are joined with one space: Mouse, X, 0.5 becomes the two args "Mouse
    // X" and "0.5", the fixed pair DoAxis reads.
    for (std::size_t k = 1; k + 1 < n; ++k) name += " " + a[k];
    a = {name, a[n - 1]};
    return true;
}
bool ParseClock(Command& c, const std::string&) {
    const Args& a = c.args;
    const auto n = a.size();
    int y, mo, d, h, mi, s;
    // The sign is required: "+24" is a relative move in hours, while a bare "24" is refused.
    // DoClock tells the two forms apart by the word "set" alone.
    const bool rel = n == 1 && !a[0].empty() && (a[0][0] == '+' || a[0][0] == '-') && Number(a[0]);
    const bool abs = n == 2 && a[0] == "set" && ParseDateTime(a[1], &y, &mo, &d, &h, &mi, &s);
    return rel || abs;
}
bool ParsePref(Command& c, const std::string& text) {
    Args& a = c.args;
    const auto n = a.size();
    long long i = 0;
    const bool get = n == 2 && a[0] == "get";
    bool set = n >= 4 && a[0] == "set" && (a[2] == "int" || a[2] == "float" || a[2] == "text");
    // The bounds are those of a 32-bit int, because DoPref narrows the value to int before storing
    // it. 2147483647 passes and 2147483648 does not.
    if (set && a[2] == "int")
        set = n == 4 && ParseInt(a[3], &i) && i >= INT32_MIN && i <= INT32_MAX;
    if (set && a[2] == "float") set = n == 4 && Number(a[3]);
    if (!get && !set) return false;
    if (set && a[2] == "text") {
        // Text keeps its inner spaces: everything after the type word.
        std::string value = text.substr(text.find(" text ") + 6);
        while (!value.empty() &&
               (value.back() == ' ' || value.back() == '\r' || value.back() == '\t'))
            value.pop_back();
        // Leaves exactly four args (set, KEY, text, VALUE), the same layout as the int and float
        // forms, so DoPref finds the value at index 3 for each type.
        a.resize(3);
        a.push_back(value);
    }
    return true;
}
bool ParseSet(Command& c, const std::string& text) {
    // The value is the rest of the line: a text may hold spaces.
    if (c.args.size() < 2) return false;
    std::string value = TrimmedRest(text, text.find(c.args[0]) + c.args[0].size());
    c.args.resize(1);
    c.args.push_back(value);
    return true;
}
// Checks the shape only: each word needs an "=" and a known key, and a line with no words passes.
// An empty value is allowed, since a run may have had no clock or scene given. Values are compared
// later, in CheckRun, which counts on the "=" being there.
bool ParseRun(Command& c, const std::string&) {
    for (const auto& kv : c.args) {
        const auto eq = kv.find('=');
        const std::string key = eq == std::string::npos ? kv : kv.substr(0, eq);
        if (eq == std::string::npos ||
            (key != "version" && key != "seed" && key != "clock" && key != "garage" &&
             key != "fps" && key != "store" && key != "scene" && key != "consent"))
            return false;
    }
    return true;
}
bool ParseStore(Command& c, const std::string& text) {
    // One key of the store a recording started from: the rest of the line is a JSON object.
    nlohmann::json j;
    if (!sky::ParseJson(text.substr(text.find("store") + 5), "store", &j, nullptr)) return false;
    // Text that is not UTF-8 comes as its bytes in hexadecimal.
    auto textOf = [&](const char* plain, const char* bytes, std::string* out) {
        // When the plain name is present it decides alone: a value there that is not a string
        // fails, and the bytes name is not tried.
        if (j.contains(plain)) {
            if (!j[plain].is_string()) return false;
            *out = j[plain].get<std::string>();
            return true;
        }
        return j.contains(bytes) && j[bytes].is_string() &&
               FromHexBytes(j[bytes].get<std::string>(), out);
    };
    std::string key, value;
    // Exactly two members are allowed, the key and one value, so an entry with two values or an
    // extra name is refused.
    if (!j.is_object() || j.size() != 2 || !textOf("key", "keyBytes", &key)) return false;
    // An integer out of range falls through to the later branches and is refused there:
    // {"key":"a","int":3000000000} has neither a float nor a text. Each accepted form ends as
    // three args: key, type, value.
    if (j.contains("int") && j["int"].is_number_integer() &&
        j["int"].get<long long>() >= INT32_MIN && j["int"].get<long long>() <= INT32_MAX)
        c.args = {key, "int", std::to_string(j["int"].get<long long>())};
    else if (j.contains("float") && j["float"].is_number())
        c.args = {key, "float", nlohmann::json(j["float"].get<double>()).dump()};
    else if (textOf("text", "textBytes", &value))
        c.args = {key, "text", value};
    else
        return false;
    return true;
}
bool ParseBind(Command& c, const std::string& text) {
    // A key's name may hold spaces ("Left Shift"): the rest of the line.
    if (c.args.empty()) return false;
    const std::string value = TrimmedRest(text, text.find("bind") + 4);
    c.args = {value};
    // The limit is 40 bytes, not characters. The empty name has to be refused here because DoBind
    // passes an empty key to its hook to ask whether anything waits for one.
    return !value.empty() && value.size() <= 40;
}
bool ParseKill(Command& c, const std::string&) {
    const auto n = c.args.size();
    return n == 1 || (n == 2 && IntAtLeast(c.args[1], 1));
}
bool ParseHurt(Command& c, const std::string&) {
    long long i = 0;
    // Zero is allowed. The upper bound lets DoHurt narrow the amount to int without changing it.
    return c.args.size() == 1 && ParseInt(c.args[0], &i) && i >= 0 && i <= INT32_MAX;
}

}  // namespace

// The table is built on the first call and never changes afterwards, so the pointers FindCommand
// hands out stay valid.
const std::vector<CommandInfo>& Commands() {
    using C = Console;
    // The flag marks commands whose effect is handed to a frame. pref and set act at once; kill,
    // hurt and goto act at once and then run a frame themselves. hold and release share one
    // operation, which tells them apart by the command's name.
    static const std::vector<CommandInfo> table = {
        {"wait", "SECONDS", false, ParseWait, &C::DoWait},
        {"frames", "N", false, ParseFrames, &C::DoFrames},
        {"until-scene", "NAME [SECONDS]", false, ParseUntilScene, &C::DoUntilScene},
        {"tap", "OPERATION [INT]", true, ParseTap, &C::DoTap},
        {"pointer", "down TYPE | up TYPE | down at X Y [ID] | up at X Y [ID]", true, ParsePointer,
         &C::DoPointer},
        {"drag", "TYPE DX DY | at X Y DX DY [ID]", true, ParseDrag, &C::DoDrag},
        {"mouse", "X Y up|down", true, ParseMouse, &C::DoMouse},
        {"finger", "X Y | up", true, ParseFinger, &C::DoFinger},
        {"screen", "WIDTH HEIGHT", true, ParseScreen, &C::DoScreen},
        {"touch", "[X Y]", true, ParseTouch, &C::DoTouch},
        {"axis", "NAME VALUE", true, ParseAxis, &C::DoAxis},
        {"hold", "NAME", true, OneWord, &C::DoHold},
        {"release", "NAME", true, OneWord, &C::DoHold},
        {"press", "NAME", true, OneWord, &C::DoPress},
        {"clock", "+HOURS | -HOURS | set YYYY-MM-DDTHH:MM:SS", true, ParseClock, &C::DoClock},
        {"pref", "set KEY int|float|text VALUE | get KEY", false, ParsePref, &C::DoPref},
        {"prefs", "", false, NoArgs, &C::DoPrefs},
        {"inspect", "PATH", false, OneWord, &C::DoInspect},
        {"set", "PATH VALUE", false, ParseSet, &C::DoSet},
        {"load", "NAME", true, OneWord, &C::DoLoad},
        {"scene", "", false, NoArgs, &C::DoScene},
        {"quit", "", false, NoArgs, &C::DoQuit},
        {"bind", "KEY | pad BUTTON", true, ParseBind, &C::DoBind},
        {"kill", "TAG [N]", false, ParseKill, &C::DoKill},
        {"hurt", "AMOUNT", false, ParseHurt, &C::DoHurt},
        {"goto", "TAG", false, OneWord, &C::DoGoto},
        {"state", "", false, NoArgs, &C::DoState},
        {"run",
         "[version=V] [seed=N] [clock=YYYY-MM-DDTHH:MM:SS] [garage=browse|custom] [fps=N] "
         "[scene=NAME] "
         "[consent=allow|decline] [store=fresh|kept|listed]",
         false, ParseRun, &C::CheckRun},
        {"store", "{\"key\"|\"keyBytes\":KEY,\"int\"|\"float\"|\"text\"|\"textBytes\":VALUE}",
         false, ParseStore, &C::DoStore},
    };
    return table;
}

// The name must match exactly, case included. An unknown name gives null, which Console::Run
// reports as a failure.
const CommandInfo* FindCommand(const std::string& name) {
    for (const auto& info : Commands())
        if (name == info.name) return &info;
    return nullptr;
}

}  // namespace skyshift::console
