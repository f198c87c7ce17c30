// Every screen and panel in every shipped language, at every UI scale the options offer, with and
// without larger text, at the screen sizes players have: each screen is drawn at the scale asked
// and the layout check finds nothing cut, off the screen or overlapping. Each language is a fresh
// game started in it (--language), so the texts the game composes as a screen opens are in it too.
#include <set>

#include "Layout.h"
#include "gameplay/TextReading.h"
#include "menus/OptionsMenu.h"
#include "platform/core/TextFile.h"
#include "platform/services/Services.h"
#include "platform/ui/Catalogue.h"

namespace skyshift::e2e {
namespace {

const std::filesystem::path kLocale = std::filesystem::path(SKYSHIFT_SOURCE_DIR) / "assets/locale";

class TranslatedLayout : public testing::TestWithParam<ScreenState> {};

TEST_P(TranslatedLayout, FitsInEveryLanguageAtEveryUiScale) {
    static const UiFont font;
    ASSERT_TRUE(font.ok()) << "the UI font \"" << sky::UiFontFile() << "\" is missing";
    const ScreenState& s = GetParam();
    for (const std::string& language : sky::Catalogue::Languages(kLocale)) {
        HostOptions o;
        o.startScene = s.scene;
        o.garage = s.garage;
        o.language = language;
        e2e::Run run(o);
        ASSERT_TRUE(run.ok());
        ASSERT_EQ(run.Play(s.script), 0) << s.name << "\n" << run.Dump();
        sky::Runtime& rt = run.host().rt();
        ASSERT_EQ(sky::Catalogue::Of(rt).language(), language);
        sky::Settings& settings = sky::Settings::Of(rt);
        for (const double scale : {0.75, 1.0, 1.25, 1.5}) {
            for (const bool larger : {false, true}) {
                settings.ChangeNumber("ui.scale", scale);
                settings.ChangeFlag("ui.largerText", larger);
                OptionsMenu::ApplyToUi(rt);
                for (const ScreenSize& size : PlayerScreenSizes()) {
                    run.Play("screen " + std::to_string(size.width) + " " +
                             std::to_string(size.height) + "\nframes 2\n");
                    // Every screen takes the whole range: the check measures what was asked.
                    EXPECT_FLOAT_EQ(sky::UISystem::Of(rt).AppliedUiScale(),
                                    static_cast<float>(scale))
                        << language << ", " << size.width << "x" << size.height;
                    for (const std::string& p : sky::CheckLayout(rt, font.advance()))
                        ADD_FAILURE() << language << ", UI scale " << scale * 100 << " %"
                                      << (larger ? ", larger text" : "") << ": " << p;
                }
            }
        }
    }
}

std::string Name(const testing::TestParamInfo<ScreenState>& info) {
    std::string n;
    for (char c : info.param.name) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return n;
}
INSTANTIATE_TEST_SUITE_P(Screens, TranslatedLayout, testing::ValuesIn(ReachableScreens()), Name);

// Each briefing, typed out in full, fits its panel in every language and UI scale.
TEST(TranslatedLayout, EveryBriefingFitsItsPanelInEveryLanguage) {
    static const UiFont font;
    ASSERT_TRUE(font.ok());
    for (const std::string& language : sky::Catalogue::Languages(kLocale)) {
        HostOptions o;
        o.startScene = "GamePlay";
        o.language = language;
        e2e::Run run(o);
        ASSERT_EQ(run.Play("wait 2\n"), 0) << run.Dump();
        sky::Runtime& rt = run.host().rt();
        auto* reading = rt.FindObjectOfType<TextReading>(true);
        ASSERT_NE(reading, nullptr);
        sky::Text& shown = *reading->thisText.get();
        for (const double scale : {0.75, 1.0, 1.25, 1.5}) {
            sky::UISystem::Of(rt).uiScale = static_cast<float>(scale);
            for (const ScreenSize& size : PlayerScreenSizes()) {
                run.Play("screen " + std::to_string(size.width) + " " +
                         std::to_string(size.height) + "\nframes 1\n");
                for (std::size_t m = 0; m < reading->text.size(); ++m) {
                    shown.text = reading->text[m];  // typed out (the check translates it)
                    for (const std::string& p : sky::CheckLayout(rt, font.advance()))
                        ADD_FAILURE() << language << ", UI scale " << scale * 100 << " %, mission "
                                      << m + 1 << ": " << p;
                }
            }
        }
    }
}

// Every letter a catalogue uses is in the window's font atlas and the font has a glyph for it:
// none is drawn as the fallback box.
TEST(TranslatedLayout, TheFontHasEveryLetterOfEveryCatalogue) {
    static const UiFont font;
    ASSERT_TRUE(font.ok());
    for (const std::string& language : sky::Catalogue::Languages(kLocale)) {
        if (language == "en") continue;
        std::string text, err;
        ASSERT_TRUE(sky::ReadTextFile(kLocale / (language + ".po"), &text, &err)) << err;
        std::set<char32_t> missing;
        for (char32_t c : sky::DecodeUtf8(text))
            if (c >= 0x20 && (!sky::InUiGlyphRanges(c) || !font.has(c))) missing.insert(c);
        for (char32_t c : missing)
            ADD_FAILURE() << language << ": U+" << std::hex << static_cast<unsigned>(c)
                          << " is not in the UI font's atlas";
    }
}

}  // namespace
}  // namespace skyshift::e2e
