#pragma once
// The translation catalogue: every text a player reads is looked up here by its English words,
// the game's own, and shown in the player's language when the catalogue has it (English is
// the texts as they stand). Catalogues are gettext .po files, assets/locale/LANG.po, the form
// translators' tools read and write; assets/locale/skyshift.pot lists every text
// (scripts/gen_pot.py makes it).
//
// The game reads the .po files itself instead of going through libintl: gettext() answers for
// the process's one locale (setlocale and LANGUAGE), while the game switches language while it
// runs, keeps one catalogue per Runtime (the tests run several games at once, each in its own
// language), and must play `skyshift sim` in English whatever the machine's locale. Only the
// parts of the format the game needs are read: msgctxt, msgid, msgid_plural, msgstr and
// msgstr[N], the header's Plural-Forms, "#, fuzzy" entries skipped.
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Marks an English text that is shown later (through a Text, translated as it is drawn), for
// scripts/gen_pot.py to list; it is the text itself.
#define SKY_TEXT(text) text

namespace sky {

class Runtime;

class Catalogue {
public:
    static Catalogue& Of(Runtime& rt);

    // Reads a .po file. False with `error` naming the file, the line and what is wrong; the
    // catalogue is then empty (English).
    bool Load(const std::filesystem::path& file, std::string* error);
    bool Parse(std::string_view text, const std::string& name, std::string* error);
    // Back to English.
    void Clear();
    // The catalogue of `language` from `dir` (LANG.po); "en" or empty: English. A language
    // that is not a language code (letters only, "pt" or "pt_BR"), has no catalogue or a
    // damaged one is logged and English is used: false.
    bool Use(const std::filesystem::path& dir, const std::string& language);
    static bool IsLanguageCode(const std::string& language);
    // The catalogue's language ("de"), or "en".
    const std::string& language() const { return language_; }

    // The text in the catalogue's language; the English text itself when it has none.
    const std::string& Text(const std::string& english) const;
    // A text with a number: the form for `n` (English: `one` for 1, else `many`), with each
    // "%d" replaced by n.
    std::string Plural(const std::string& one, const std::string& many, long n) const;
    // Which plural form `n` takes by the catalogue's Plural-Forms (English: n != 1).
    int PluralIndex(long n) const;
    // Every English text it translates (for the coverage test).
    std::vector<std::string> Texts() const;
    bool Has(const std::string& english) const { return single_.count(english) > 0; }
    bool HasPlural(const std::string& one) const { return plural_.count(one) > 0; }
    int pluralCount() const { return nplurals_; }

    // The languages with a catalogue in `dir` (LANG.po), with English first.
    static std::vector<std::string> Languages(const std::filesystem::path& dir);
    // The language the system's locale asks for (LC_ALL, LC_MESSAGES, LANG, LANGUAGE: "de_DE.UTF-8"
    // gives "de"), or empty.
    static std::string SystemLanguage();
    // The language's own name ("Deutsch"), for the language choice.
    static std::string NativeName(const std::string& language);

private:
    std::map<std::string, std::string> single_;
    std::map<std::string, std::vector<std::string>> plural_;  // by the singular's English
    std::string language_ = "en";
    std::string pluralRule_;  // the expression of Plural-Forms; empty: n != 1
    int nplurals_ = 2;
};

// The game's texts: the text in the current game's language.
std::string Tr(const std::string& english);
std::string TrPlural(const std::string& one, const std::string& many, long n);
// A text with values: each "{}" of `pattern` takes the next value, in order. Plain replacement:
// a translation is never a format string, so a wrong one cannot stop the game.
std::string Fill(const std::string& pattern, std::initializer_list<std::string> values);

}  // namespace sky
