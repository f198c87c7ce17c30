// The catalogue's reading of .po files, its plural rules and its refusals: a damaged file or a
// language that is not one leaves English, named in the error or the log.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/ui/Catalogue.h"

namespace sky {
namespace {

// One entry for each treatment: header, plain, joined lines, fuzzy, empty, with a context, and
// plural. The raw string needs its own delimiter because "Retour (menu)" contains a bracket
// followed by a quote, which would end a plain one. The backslashes reach Parse as written, and it
// has to decode them.
const char* kFrench = R"po(# a comment
msgid ""
msgstr ""
"Language: fr\n"
"Plural-Forms: nplurals=2; plural=(n > 1);\n"

#. a translator's note
msgid "PLAY"
msgstr "JOUER"

msgid ""
"Two lines,\n"
"with \"quotes\"."
msgstr "Deux lignes,\n"
"avec « guillemets »."

#, fuzzy
msgid "EXIT"
msgstr "SORTIE ?"

msgid "Untranslated"
msgstr ""

msgctxt "menu"
msgid "Back"
msgstr "Retour (menu)"

msgid "%d hour"
msgid_plural "%d hours"
msgstr[0] "%d heure"
msgstr[1] "%d heures"
)po";

TEST(CatalogueTest, TranslatesWhatItHasAndLeavesTheRestInEnglish) {
    Catalogue c;
    std::string err;
    ASSERT_TRUE(c.Parse(kFrench, "fr.po", &err)) << err;
    EXPECT_EQ(c.language(), "fr");
    EXPECT_EQ(c.Text("PLAY"), "JOUER");
    // Neighbouring quoted strings are joined with nothing between them; the line break comes from
    // the escape alone.
    EXPECT_EQ(c.Text("Two lines,\nwith \"quotes\"."), "Deux lignes,\navec « guillemets ».");
    EXPECT_EQ(c.Text("EXIT"), "EXIT") << "a fuzzy entry is not a translation";
    EXPECT_EQ(c.Text("Untranslated"), "Untranslated");
    EXPECT_EQ(c.Text("Back"), "Back") << "a text with a context is another text";
    EXPECT_EQ(c.Text("not there"), "not there");
    // French counts 0 and 1 as one.
    EXPECT_EQ(c.Plural("%d hour", "%d hours", 0), "0 heure");
    // The rule n > 1 picks the form: 1 gives form 0, 24 gives form 1.
    EXPECT_EQ(c.Plural("%d hour", "%d hours", 1), "1 heure");
    EXPECT_EQ(c.Plural("%d hour", "%d hours", 24), "24 heures");
    // English for what it lacks: one for 1, the other for every other number.
    EXPECT_EQ(c.Plural("%d car", "%d cars", 1), "1 car");
    // The French rule would pick the singular for 0, so this shows that a missing text takes the
    // English rule along with the English words.
    EXPECT_EQ(c.Plural("%d car", "%d cars", 0), "0 cars");
    // Clearing resets the language as well as the texts.
    c.Clear();
    EXPECT_EQ(c.Text("PLAY"), "PLAY");
    EXPECT_EQ(c.language(), "en");
}

TEST(CatalogueTest, PluralRulesOfManyFormsAreEvaluated) {
    // Three forms, with the operators the headers of the field use.
    const std::string po = R"(msgid ""
msgstr "Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\n"

msgid "%d hour"
msgid_plural "%d hours"
msgstr[0] "%d A"
msgstr[1] "%d B"
msgstr[2] "%d C"
)";
    Catalogue c;
    std::string err;
    ASSERT_TRUE(c.Parse(po, "pl.po", &err)) << err;
    // 12 and 22 both end in 2, but 12 % 100 is neither below 10 nor at least 20, so it falls
    // through to form 2, while 22 passes and takes form 1. 0 fails the range from 2 to 4 and takes
    // form 2.
    const std::pair<long, const char*> cases[] = {{1, "1 A"},   {2, "2 B"},   {4, "4 B"},
                                                  {5, "5 C"},   {12, "12 C"}, {22, "22 B"},
                                                  {25, "25 C"}, {0, "0 C"}};
    for (auto [n, want] : cases) EXPECT_EQ(c.Plural("%d hour", "%d hours", n), want) << n;
}

TEST(CatalogueTest, ADamagedFileIsRefusedByLineAndEnglishStays) {
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    };
    // Each error is a fragment to look for in the message. Lines count from 1, so the misspelt
    // keyword on the second line is reported as bad.po:2.
    const Case cases[] = {
        {"an open quote", "msgid \"PLAY\nmsgstr \"JOUER\"\n", "bad.po:1: not a quoted string"},
        {"an unknown keyword", "msgid \"PLAY\"\nmsgsrt \"JOUER\"\n",
         "bad.po:2: an unknown keyword msgsrt"},
        {"a string alone", "\"JOUER\"\n", "bad.po:1: a string with no keyword"},
        {"a plural rule that is not one",
         "msgid \"\"\nmsgstr \"Plural-Forms: nplurals=2; plural=(n >> 1);\\n\"\n",
         "Plural-Forms is not an expression of n"},
        {"a form out of range", "msgid \"a\"\nmsgid_plural \"b\"\nmsgstr[9] \"c\"\n",
         "bad.po:3: a plural form out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Catalogue cat;
        // French is loaded first so that the last check means something: a refused file must also
        // drop what was there before, not leave the old language in place. A null error pointer is
        // accepted.
        ASSERT_TRUE(cat.Parse(kFrench, "fr.po", nullptr));
        std::string err;
        EXPECT_FALSE(cat.Parse(c.text, "bad.po", &err));
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
        EXPECT_EQ(cat.Text("PLAY"), "PLAY");
    }
}

TEST(CatalogueTest, OnlyALanguageCodeNamesACatalogueFile) {
    // The process id keeps test runs at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("skyshift-catalogue-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "fr.po") << kFrench;
    // A readable catalogue under a name that is not a code: when "secret" is refused below, it is
    // for its form, not for want of a file.
    std::ofstream(dir / "secret.po") << kFrench;
    Catalogue c;
    EXPECT_TRUE(c.Use(dir, "fr"));
    EXPECT_EQ(c.Text("PLAY"), "JOUER");
    // There is no fr_CA.po here, so the part before the underscore is tried.
    EXPECT_TRUE(c.Use(dir, "fr_CA")) << "a country falls back on its language";
    EXPECT_EQ(c.Text("PLAY"), "JOUER");
    // Paths, a long word, capitals and a single letter. "../fr" and "fr/../fr" must not be used to
    // build a file name, even though the second would lead back to fr.po.
    for (const char* bad : {"../fr", "secret", "FR", "fr/../fr", "x"}) {
        // A fresh capture for each name, so that an earlier message cannot satisfy the check.
        log::Capture logs;
        EXPECT_FALSE(c.Use(dir, bad)) << bad;
        EXPECT_EQ(c.Text("PLAY"), "PLAY") << bad;
        EXPECT_TRUE(logs.Contains("is not a language code; English is used")) << bad;
    }
    log::Capture logs;
    // Well formed but without a file, which gets a message of its own.
    EXPECT_FALSE(c.Use(dir, "de"));
    EXPECT_TRUE(logs.Contains("there is no catalogue for \"de\""));
    // English succeeds with no en.po, being the language of the texts themselves.
    EXPECT_TRUE(c.Use(dir, "en"));
    // The list follows the file names, with English added, so it also holds a name that Use
    // refuses.
    EXPECT_EQ(Catalogue::Languages(dir), (std::vector<std::string>{"en", "fr", "secret"}));
    std::filesystem::remove_all(dir);
}

TEST(CatalogueTest, TheSystemLanguageComesFromTheLocale) {
    struct Case {
        const char* language;
        const char* all;
        const char* lang;
        const char* want;
    };
    // An empty variable counts as unset. LANGUAGE wins over LC_ALL, which wins over LANG, and only
    // the first entry of a list such as "pt:en" is taken. "C" and "POSIX" name no language, and
    // "C" in LC_ALL ends the search: "de_DE" in LANG is not tried.
    const Case cases[] = {
        {"", "", "de_DE.UTF-8", "de"}, {"", "fr_FR@euro", "de_DE", "fr"},
        {"pt:en", "", "de_DE", "pt"},  {"", "C", "de_DE", ""},
        {"", "", "POSIX", ""},         {"", "", "", ""},
        {"", "", "es_ES.UTF-8", "es"},
    };
    // All four variables are set each time, so the settings of the machine cannot leak into a
    // case.
    for (const auto& c : cases) {
        ::setenv("LANGUAGE", c.language, 1);
        ::setenv("LC_ALL", c.all, 1);
        ::setenv("LC_MESSAGES", "", 1);
        ::setenv("LANG", c.lang, 1);
        EXPECT_EQ(Catalogue::SystemLanguage(), c.want)
            << c.language << "|" << c.all << "|" << c.lang;
    }
    ::unsetenv("LANGUAGE");
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANG");
}

TEST(CatalogueTest, FillPutsValuesInOrderAndNeverReadsAFormat) {
    EXPECT_EQ(Fill("{} was on {}: that now has {}.", {"K", "Left", "D"}),
              "K was on Left: that now has D.");
    // With too few values, the places left over stay as they are.
    EXPECT_EQ(Fill("{} and {} and {}", {"a"}), "a and {} and {}");
    // Only a bare {} is a place to fill. A printf or fmt reading of this text would write through
    // %n or pad to 99999 characters; here it passes through unchanged and the spare value is
    // ignored.
    EXPECT_EQ(Fill("%s %n {:>99999}", {"x"}), "%s %n {:>99999}");
}

}  // namespace
}  // namespace sky
