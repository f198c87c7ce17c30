/*
 * Translates the game's English texts with catalogues in the PO format. Use picks the file for a
 * language; Load and Parse fill one table of single texts and one of plural forms, both keyed by
 * the English text. Tr and TrPlural look texts up in the current runtime's catalogue. The plural
 * rule from the file's header is kept as text and evaluated anew for each count. A text with no
 * translation, or a file that fails to load, falls back on English.
 */
#include "platform/ui/Catalogue.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/TextFile.h"

namespace sky {

Catalogue& Catalogue::Of(Runtime& rt) {
    return rt.global<Catalogue>();
}

std::string Tr(const std::string& english) {
    return Catalogue::Of(Runtime::Current()).Text(english);
}

std::string TrPlural(const std::string& one, const std::string& many, long n) {
    return Catalogue::Of(Runtime::Current()).Plural(one, many, n);
}

std::string Fill(const std::string& pattern, std::initializer_list<std::string> values) {
    std::string out;
    auto next = values.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Only the pattern is scanned, so a "{}" inside a value stays as it is. "{} of {}" with 3
        // and 10 gives "3 of 10"; with 3 alone it gives "3 of {}". Values left over are dropped.
        if (pattern.compare(i, 2, "{}") == 0 && next != values.end()) {
            out += *next++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

namespace {

// The C expression of a Plural-Forms header, of `n`: numbers, n, ! * / % + - < <= > >= == !=
// && || ?: and parentheses. A malformed one reads as 0 (the first form).
class PluralExpression {
public:
    // A recursive descent parser that computes as it reads: each level of precedence has its
    // method, from Ternary down to Unary, and takes its operands from the next tighter one. Errors
    // clear ok_, which Value judges at the end. The text is only viewed, so it must outlive the
    // object.
    PluralExpression(std::string_view text, long n) : s_(text), n_(n) {}
    long Value(bool* ok) {
        const long v = Ternary();
        Skip();
        *ok = ok_ && at_ == s_.size();
        return *ok ? v : 0;
    }

private:
    void Skip() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t')) ++at_;
    }
    bool Eat(std::string_view op) {
        Skip();
        if (s_.substr(at_, op.size()) != op) return false;
        // "<" is not "<=", "!" is not "!=".
        if (op.size() == 1 && at_ + 1 < s_.size() && s_[at_ + 1] == '=' &&
            (op == "<" || op == ">" || op == "!"))
            return false;
        at_ += op.size();
        return true;
    }
    long Ternary() {
        const long c = Or();
        if (!Eat("?")) return c;
        // Both branches are read whichever is chosen, since reading is what moves past them. The
        // last is a Ternary again, so chains group to the right: for n = 3, "n==1 ? 0 : n<5 ? 1 :
        // 2" gives 1.
        const long a = Ternary();
        if (!Eat(":")) ok_ = false;
        const long b = Ternary();
        return c ? a : b;
    }
    long Or() {
        // The new operand stands first in the test below so that short-circuiting cannot skip it;
        // its text has to be consumed even when v already decides the result.
        long v = And();
        while (Eat("||")) v = (And() || v) ? 1 : 0;
        return v;
    }
    long And() {
        long v = Equality();
        while (Eat("&&")) v = (Equality() && v) ? 1 : 0;
        return v;
    }
    long Equality() {
        long v = Relation();
        for (;;) {
            if (Eat("=="))
                v = v == Relation();
            else if (Eat("!="))
                v = v != Relation();
            else
                return v;
        }
    }
    long Relation() {
        long v = Sum();
        for (;;) {
            if (Eat("<="))
                v = v <= Sum();
            else if (Eat(">="))
                v = v >= Sum();
            else if (Eat("<"))
                v = v < Sum();
            else if (Eat(">"))
                v = v > Sum();
            else
                return v;
        }
    }
    long Sum() {
        long v = Product();
        for (;;) {
            if (Eat("+"))
                v += Product();
            else if (Eat("-"))
                v -= Product();
            else
                return v;
        }
    }
    long Product() {
        long v = Unary();
        for (;;) {
            const bool mul = Eat("*"), div = !mul && Eat("/"), mod = !mul && !div && Eat("%");
            if (!mul && !div && !mod) return v;
            const long r = Unary();
            // Division by zero is undefined in C++, so it makes the expression malformed instead.
            if ((div || mod) && r == 0) {
                ok_ = false;
                return 0;
            }
            v = mul ? v * r : div ? v / r : v % r;
        }
    }
    long Unary() {
        if (Eat("!")) return !Unary();
        Skip();
        if (at_ < s_.size() && s_[at_] == '(') {
            ++at_;
            const long v = Ternary();
            if (!Eat(")")) ok_ = false;
            return v;
        }
        if (at_ < s_.size() && s_[at_] == 'n') {
            ++at_;
            return n_;
        }
        long v = 0;
        bool digits = false;
        while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') {
            v = v * 10 + (s_[at_++] - '0');
            digits = true;
            if (v > 1000000000) ok_ = false;
        }
        if (!digits) ok_ = false;
        return v;
    }
    std::string_view s_;
    long n_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// A quoted PO string's contents with its escapes undone. False when it is not one.
bool Unquote(std::string_view s, std::string* out) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    s = s.substr(1, s.size() - 2);
    // The contents are appended, not assigned, which is how Parse joins a string continued over
    // several lines.
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '"') return false;
        if (s[i] != '\\') {
            *out += s[i];
            continue;
        }
        // A backslash at the very end means that the closing quote was itself escaped.
        if (++i == s.size()) return false;
        switch (s[i]) {
            case 'n':
                *out += '\n';
                break;
            case 't':
                *out += '\t';
                break;
            case '"':
            case '\\':
                *out += s[i];
                break;
            default:
                return false;
        }
    }
    return true;
}

}  // namespace

// The state of plain English: no texts, and no rule, which PluralIndex takes as one form for 1 and
// another for the rest.
void Catalogue::Clear() {
    single_.clear();
    plural_.clear();
    language_ = "en";
    pluralRule_.clear();
    nplurals_ = 2;
}

bool Catalogue::Load(const std::filesystem::path& file, std::string* error) {
    std::string text;
    if (!ReadTextFile(file, &text, error)) {
        Clear();
        return false;
    }
    return Parse(text, file.string(), error);
}

bool Catalogue::Parse(std::string_view text, const std::string& name, std::string* error) {
    Clear();
    struct Entry {
        std::string context, id, plural;
        std::map<int, std::string> strs;
        bool fuzzy = false, any = false;
    } e;
    std::string* last = nullptr;  // where a continued string goes
    int lineNo = 0;
    // Entries read before the error are dropped too, so a broken file does not leave half a
    // catalogue.
    auto fail = [&](const std::string& why) {
        if (error) *error = name + ":" + std::to_string(lineNo) + ": " + why;
        Clear();
        return false;
    };
    auto finish = [&]() -> bool {
        if (!e.any) return true;
        // An empty msgid with no context marks the header. It is read even when flagged fuzzy, and
        // has to come before the plural entries, which are checked against its nplurals.
        if (e.id.empty() && e.context.empty()) {
            // The header: the language and the plural rule.
            const std::string& h = e.strs[0];
            auto field = [&](const std::string& key) {
                // The colon keeps "Language" from matching "Language-Team:".
                const auto at = h.find(key + ":");
                if (at == std::string::npos) return std::string();
                const auto end = h.find('\n', at);
                std::string v = h.substr(at + key.size() + 1, end == std::string::npos
                                                                  ? std::string::npos
                                                                  : end - at - key.size() - 1);
                while (!v.empty() && v.front() == ' ') v.erase(0, 1);
                return v;
            };
            if (std::string l = field("Language"); !l.empty()) language_ = l;
            if (std::string p = field("Plural-Forms"); !p.empty()) {
                const auto np = p.find("nplurals=");
                // This does not match inside "nplurals=", which has an s before the equals sign.
                const auto pl = p.find("plural=");
                if (np == std::string::npos || pl == std::string::npos)
                    return fail("Plural-Forms needs nplurals= and plural=");
                nplurals_ = std::atoi(p.c_str() + np + 9);
                std::string rule = p.substr(pl + 7);
                while (!rule.empty() && (rule.back() == ';' || rule.back() == ' ')) rule.pop_back();
                bool ok = false;
                // A trial run with n = 1 shows whether the rule can be read; PluralIndex checks
                // the result again for each count. The limit of 6 forms agrees with msgstr[5], the
                // last index accepted below.
                PluralExpression(rule, 1).Value(&ok);
                if (!ok || nplurals_ < 1 || nplurals_ > 6)
                    return fail("Plural-Forms is not an expression of n: " + p);
                pluralRule_ = rule;
            }
        } else if (!e.fuzzy && e.context.empty()) {
            // Fuzzy entries do not get here, nor do those with a context, as lookups know the
            // English text alone. An empty translation is not stored, so that Text falls back on
            // English.
            if (e.plural.empty()) {
                if (!e.strs[0].empty()) single_[e.id] = e.strs[0];
            } else {
                std::vector<std::string> forms;
                for (int i = 0; i < nplurals_; ++i) {
                    auto it = e.strs.find(i);
                    // One missing form drops the whole entry: Plural indexes the stored forms with
                    // a number below nplurals_, so all must be there.
                    if (it == e.strs.end() || it->second.empty()) {
                        forms.clear();
                        break;
                    }
                    forms.push_back(it->second);
                }
                if (!forms.empty()) plural_[e.id] = forms;
            }
        }
        e = Entry{};
        // last pointed into the entry that has just been replaced, so it must not be used again.
        last = nullptr;
        return true;
    };
    std::size_t from = 0;
    // The end of the text counts as the end of a last, perhaps empty, line; from then goes to size
    // + 1, which stops the loop.
    while (from <= text.size()) {
        const auto end = text.find('\n', from);
        std::string_view line =
            text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
        from = end == std::string_view::npos ? text.size() + 1 : end + 1;
        ++lineNo;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.empty() || line == "\r") {
            if (!finish()) return false;
            continue;
        }
        if (line.front() == '#') {
            if (line.rfind("#,", 0) == 0 && line.find("fuzzy") != std::string_view::npos)
                e.fuzzy = true;
            continue;
        }
        if (line.front() == '"') {
            if (!last) return fail("a string with no keyword before it");
            if (!Unquote(line, last)) return fail("not a quoted string");
            continue;
        }
        const auto space = line.find(' ');
        if (space == std::string_view::npos) return fail("a keyword with no string");
        const std::string_view key = line.substr(0, space);
        const std::string_view value = line.substr(space + 1);
        // A msgid right after its msgctxt stays in the same entry, since no msgstr has been read
        // in between.
        if (key == "msgctxt" || (key == "msgid" && !e.strs.empty())) {
            // A new entry starts without a blank line before it.
            if (!e.strs.empty() && !finish()) return false;
        }
        std::string* into = nullptr;
        if (key == "msgctxt") {
            into = &e.context;
        } else if (key == "msgid") {
            into = &e.id;
        } else if (key == "msgid_plural") {
            into = &e.plural;
        } else if (key == "msgstr") {
            into = &e.strs[0];
        } else if (key.rfind("msgstr[", 0) == 0 && key.back() == ']') {
            const std::string n(key.substr(7, key.size() - 8));
            if (n.empty() || n.size() > 1 || n[0] < '0' || n[0] > '5')
                return fail("a plural form out of range: " + std::string(key));
            into = &e.strs[n[0] - '0'];
        } else {
            return fail("an unknown keyword " + std::string(key));
        }
        into->clear();
        if (!Unquote(value, into)) return fail("not a quoted string");
        e.any = true;
        last = into;
    }
    return finish();
}

bool Catalogue::IsLanguageCode(const std::string& l) {
    auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    if (l.size() != 2 && l.size() != 3 && l.size() != 5) return false;
    if (!lower(l[0]) || !lower(l[1])) return false;
    if (l.size() == 3) return lower(l[2]);
    if (l.size() == 5) return l[2] == '_' && upper(l[3]) && upper(l[4]);
    return true;
}

// False means that English is in use instead of the language asked for.
bool Catalogue::Use(const std::filesystem::path& dir, const std::string& language) {
    if (language.empty() || language == "en") {
        Clear();
        return true;
    }
    // The name goes into a path: only a language code is taken.
    if (!IsLanguageCode(language)) {
        log::Warn("language: \"{}\" is not a language code; English is used", language);
        Clear();
        return false;
    }
    const auto file = dir / (language + ".po");
    std::error_code ec;
    // An error while looking counts as a missing file. The fallback calls Use once more at most,
    // as the shortened code has 2 letters; "en_GB" with no file ends as English that way and
    // returns true.
    if (!std::filesystem::exists(file, ec)) {
        // "pt_BR" falls back on "pt".
        if (language.size() == 5) return Use(dir, language.substr(0, 2));
        log::Warn("language: there is no catalogue for \"{}\" ({}); English is used", language,
                  file.string());
        Clear();
        return false;
    }
    std::string why;
    // Load has already cleared the catalogue when it fails, so English is in place.
    if (!Load(file, &why)) {
        log::Error("language: {}; English is used", why);
        return false;
    }
    // The code that chose the file wins over the header's Language field; after a fallback it is
    // "pt", not "pt_BR".
    language_ = language;
    return true;
}

// May return its own argument, so the result must not outlive that string, nor the next Load or
// Clear when it comes from the table.
const std::string& Catalogue::Text(const std::string& english) const {
    auto it = single_.find(english);
    return it == single_.end() ? english : it->second;
}

int Catalogue::PluralIndex(long n) const {
    if (pluralRule_.empty()) return n != 1 ? 1 : 0;
    bool ok = false;
    const long i = PluralExpression(pluralRule_, n).Value(&ok);
    // A rule that fails for this n, or gives an index outside 0 to nplurals_ - 1, means the first
    // form. With two forms and the rule "n > 1", 0 and 1 give form 0 and 5 gives form 1.
    return ok && i >= 0 && i < nplurals_ ? static_cast<int>(i) : 0;
}

// The singular English text is the key; the other one serves only when there is no translation.
std::string Catalogue::Plural(const std::string& one, const std::string& many, long n) const {
    std::string form;
    if (auto it = plural_.find(one); it != plural_.end())
        form = it->second[static_cast<std::size_t>(PluralIndex(n))];
    else
        form = n != 1 ? many : one;
    // The number goes in by plain replacement: a translation is never a format string.
    const std::string number = std::to_string(n);
    // With n = 12, "%d cars" becomes "12 cars"; the search goes on behind the number put in.
    for (std::size_t at = 0; (at = form.find("%d", at)) != std::string::npos; at += number.size())
        form.replace(at, 2, number);
    return form;
}

std::vector<std::string> Catalogue::Texts() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : single_) out.push_back(k);
    return out;
}

std::vector<std::string> Catalogue::Languages(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().extension() == ".po") out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end());
    // English needs no file, so it is put first by hand; erasing it before keeps an en.po from
    // listing it twice. de.po and en.po give en, de; a directory that cannot be opened gives just
    // en.
    std::erase(out, "en");
    out.insert(out.begin(), "en");
    return out;
}

std::string Catalogue::SystemLanguage() {
    // LANGUAGE lists choices ("de:en"); the others name one locale ("de_DE.UTF-8").
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string s = v;
        // "de_DE.UTF-8" and "de:en" both become "de". "C.UTF-8" becomes "C", which ends the search
        // with no language; another value that is not 2 or 3 small letters passes on to the next
        // variable.
        s = s.substr(0, s.find_first_of(":_.@"));
        if (s == "C" || s == "POSIX") return {};
        if (s.size() >= 2 && s.size() <= 3 &&
            std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            return s;
    }
    return {};
}

std::string Catalogue::NativeName(const std::string& language) {
    static const std::map<std::string, std::string> names{{"en", "English"},
                                                          {"de", "Deutsch"},
                                                          {"fr", "Français"},
                                                          {"es", "Español"},
                                                          {"pt", "Português"}};
    auto it = names.find(language);
    return it == names.end() ? language : it->second;
}

}  // namespace sky
