// The catalogues the game ships (assets/locale/LANG.po) against the list of its texts
// (skyshift.pot, made from the sources by scripts/gen_pot.py): each one translates every text,
// plural texts in every form its language has, keeps the values a text is filled with, and
// holds nothing the game no longer shows. Whether the translations fit their rectangles is the
// layout check's business (tests/e2e/TranslatedLayoutTest.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/core/TextFile.h"
#include "platform/ui/Catalogue.h"

namespace sky {
namespace {

const std::filesystem::path kLocale = std::filesystem::path(SKYSHIFT_SOURCE_DIR) / "assets/locale";

struct PotText {
    std::string id, plural;  // plural: empty for a text without a number
};

// The texts of the .pot as scripts/gen_pot.py writes it: msgid, msgid_plural and their
// continued strings, with the escapes the script writes (\n, \", \\, \t).
std::vector<PotText> ReadPot() {
    std::string text, err;
    EXPECT_TRUE(ReadTextFile(kLocale / "skyshift.pot", &text, &err)) << err;
    std::vector<PotText> out;
    std::string* into = nullptr;
    auto unquote = [](std::string_view s) {
        std::string r;
        s = s.substr(s.find('"') + 1);
        s = s.substr(0, s.rfind('"'));
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\\' && i + 1 < s.size()) {
                const char c = s[++i];
                r += c == 'n' ? '\n' : c == 't' ? '\t' : c;
            } else {
                r += s[i];
            }
        }
        return r;
    };
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + from, end - from);
        from = end + 1;
        if (line.rfind("msgid_plural ", 0) == 0) {
            out.back().plural = unquote(line);
            into = &out.back().plural;
        } else if (line.rfind("msgid ", 0) == 0) {
            out.push_back({unquote(line), {}});
            into = &out.back().id;
        } else if (line.rfind("\"", 0) == 0 && into) {
            *into += unquote(line);
        } else {
            into = nullptr;
        }
    }
    // The header is the first, empty, msgid.
    if (!out.empty() && out.front().id.empty()) out.erase(out.begin());
    return out;
}

std::size_t Count(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size())) ++n;
    return n;
}

std::vector<std::string> ShippedLanguages() {
    auto all = Catalogue::Languages(kLocale);
    all.erase(all.begin());  // English is the texts themselves
    return all;
}

TEST(ShippedCatalogues, AtLeastTheFourLanguagesAreThereAndEachReads) {
    const auto languages = ShippedLanguages();
    for (const char* l : {"de", "fr", "es", "pt"})
        EXPECT_NE(std::find(languages.begin(), languages.end(), l), languages.end()) << l;
    for (const std::string& l : languages) {
        Catalogue c;
        std::string err;
        EXPECT_TRUE(c.Load(kLocale / (l + ".po"), &err)) << err;
        EXPECT_EQ(c.language(), l) << "the header's Language";
        EXPECT_NE(Catalogue::NativeName(l), l) << "the language choice shows its own name";
    }
}

TEST(ShippedCatalogues, EveryCatalogueTranslatesEveryTextAndKeepsItsValues) {
    const std::vector<PotText> pot = ReadPot();
    ASSERT_GT(pot.size(), 100u) << "the .pot lists the game's texts";
    std::set<std::string> ids;
    for (const PotText& t : pot) ids.insert(t.id);
    for (const std::string& l : ShippedLanguages()) {
        SCOPED_TRACE(l);
        Catalogue c;
        std::string err;
        ASSERT_TRUE(c.Load(kLocale / (l + ".po"), &err)) << err;
        for (const PotText& t : pot) {
            if (t.plural.empty()) {
                EXPECT_TRUE(c.Has(t.id)) << "no translation of \"" << t.id << "\"";
                const std::string& tr = c.Text(t.id);
                EXPECT_EQ(Count(tr, "{}"), Count(t.id, "{}")) << t.id << " -> " << tr;
                // Drawn texts are looked up again as they are drawn (a composed one after its
                // translation): a translation must not be another text's English.
                EXPECT_EQ(c.Text(tr), tr) << t.id << " -> " << tr;
                continue;
            }
            EXPECT_TRUE(c.HasPlural(t.id)) << "no plural forms of \"" << t.id << "\"";
            // Every form takes its number: one number of each form the rule gives.
            std::set<int> forms;
            for (long n = 0; n <= 200; ++n) {
                if (!forms.insert(c.PluralIndex(n)).second) continue;
                const std::string shown = c.Plural(t.id, t.plural, n);
                EXPECT_NE(shown.find(std::to_string(n)), std::string::npos)
                    << t.id << " for " << n << ": " << shown;
                EXPECT_EQ(shown.find("%d"), std::string::npos) << shown;
            }
            EXPECT_EQ(static_cast<int>(forms.size()), c.pluralCount())
                << "numbers up to 200 reach every form";
        }
        for (const std::string& id : c.Texts())
            EXPECT_TRUE(ids.count(id)) << "\"" << id << "\" is no longer a text of the game";
    }
}

}  // namespace
}  // namespace sky
