// The layout check on small made-up screens, with a font whose every glyph is half as wide as
// it is high: each rule fires where a player would see the fault, and only there.
#include <gtest/gtest.h>

#include "platform/services/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UISystem.h"
#include "support/Fixture.h"

namespace sky {
namespace {

const GlyphAdvance kHalf = [](char32_t) { return 0.5f; };

std::string Element(const std::string& name, Vec2 pos, Vec2 size, const std::string& more,
                    const std::string& children = "") {
    return fmt::format(
        R"({{"name":"{}","position":[{},{},0],"components":[{{"type":"RectTransform","size":[{},{}]}}{}]{}}})",
        name, pos.x, pos.y, size.x, size.y, more, children);
}
const std::string kButton = R"(,{"type":"Image"},{"type":"Button"})";
std::string TextOf(const std::string& t, int size = 40) {
    return fmt::format(R"(,{{"type":"Text","text":"{}","fontSize":{}}})", t, size);
}

class LayoutCheckTest : public testing::Headless {
protected:
    std::vector<std::string> Check(const std::vector<std::string>& elements,
                                   Vec2 screen = {1920, 1080}) {
        std::string kids;
        for (const auto& e : elements) kids += (kids.empty() ? "" : ",") + e;
        LoadJson(R"({"objects":[{"name":"Canvas","components":[{"type":"Canvas"}],"children":[)" +
                 kids + "]}]}");
        UISystem::Of(rt()).screenSize = screen;
        Step();
        return CheckLayout(rt(), kHalf);
    }
};

TEST_F(LayoutCheckTest, EachFaultIsNamedAndTidyScreensPass) {
    struct Case {
        const char* what;
        std::vector<std::string> elements;
        const char* expected;  // a part of the one problem expected, or "" for none
    };
    const std::string label =
        R"(,"children":[{"name":"Label","components":[{"type":"RectTransform","stretch":true,"size":[0,0]},{"type":"Text","text":"GO"}]}])";
    const Case cases[] = {
        {"a button with its label on it", {Element("Go", {0, 0}, {300, 100}, kButton, label)}, ""},
        {"two buttons side by side",
         {Element("A", {-200, 0}, {300, 100}, kButton),
          Element("B", {200, 0}, {300, 100}, kButton)},
         ""},
        {"two buttons over each other",
         {Element("A", {-100, 0}, {300, 100}, kButton),
          Element("B", {100, 0}, {300, 100}, kButton)},
         "/Canvas/A and /Canvas/B overlap by 100 px"},
        {"a text over a button",
         {Element("A", {0, 0}, {300, 100}, kButton), Element("T", {0, 0}, {200, 60}, TextOf("HI"))},
         "/Canvas/A and /Canvas/T overlap"},
        {"a button past the right edge",
         {Element("A", {900, 0}, {300, 100}, kButton)},
         "/Canvas/A: 300 x 100 px at (1710, 490) runs off"},
        {"a button put away above the screen", {Element("A", {0, 900}, {300, 100}, kButton)}, ""},
        // 10 glyphs of 20 px at size 40 in 150: too wide; words wrap to two lines of 40 in 50: too
        // high.
        {"a word wider than its box",
         {Element("T", {0, 0}, {150, 60}, TextOf("ABCDEFGHIJ"))},
         "needs 200 x 40 px, its rectangle is 150 x 60"},
        {"words that wrap out of their box",
         {Element("T", {0, 0}, {150, 50}, TextOf("ABCDE FGHIJ"))},
         "needs 100 x 80 px"},
        {"words that wrap inside theirs",
         {Element("T", {0, 0}, {150, 90}, TextOf("ABCDE FGHIJ"))},
         ""},
        {"a text under a see-through panel",
         {Element("T", {0, 0}, {200, 60}, TextOf("HI")),
          Element("P", {0, 0}, {800, 600}, R"(,{"type":"Image","color":"#000000C0"})")},
         "/Canvas/T shows through /Canvas/P"},
        {"a menu under a full-screen dimmer",
         {Element("A", {0, 0}, {300, 100}, kButton),
          R"({"name":"Dim","components":[{"type":"RectTransform","stretch":true,"size":[0,0]},{"type":"Image","color":"#000000C0"}],"children":[)" +
              Element("Yes", {0, 0}, {300, 100}, kButton) + "]}"},
         ""},
    };
    for (const Case& c : cases) {
        const auto problems = Check(c.elements);
        if (std::string(c.expected).empty()) {
            EXPECT_TRUE(problems.empty())
                << c.what << ": " << (problems.empty() ? "" : problems[0]);
        } else {
            ASSERT_EQ(problems.size(), 1u)
                << c.what << ": " << (problems.empty() ? "none" : problems[0]);
            EXPECT_NE(problems[0].find(c.expected), std::string::npos)
                << c.what << ": " << problems[0];
            EXPECT_NE(problems[0].find("at 1920x1080"), std::string::npos) << problems[0];
        }
    }
}

TEST_F(LayoutCheckTest, AMaskCutsItsContentOnPurposeButMustItselfFit) {
    // A strip of tiles wider than its frame: the tile it cuts is fine, and is hit and drawn only
    // inside the frame.
    const std::string strip =
        R"({"name":"Strip","components":[{"type":"RectTransform","size":[1000,200]},{"type":"RectMask"}],"children":[)" +
        Element("T1", {-300, 0}, {180, 180}, kButton) + "," +
        Element("T2", {450, 0}, {180, 180}, kButton) + "]}";
    EXPECT_TRUE(Check({strip}).empty());
    auto& ui = UISystem::Of(rt());
    EXPECT_NE(ui.HitTest({1460 - 60, 540}), nullptr);  // inside the frame
    EXPECT_EQ(ui.HitTest({1460 + 60, 540}), nullptr);  // the part of T2 the frame cuts
    Rect clip;
    ASSERT_TRUE(UISystem::ClipRect(Find("/Canvas/Strip/T2"), &clip));
    EXPECT_FLOAT_EQ(clip.x + clip.width, 1460);

    const auto wide = Check(
        {R"({"name":"Strip","components":[{"type":"RectTransform","size":[2000,200]},{"type":"RectMask"}],"children":[)" +
         Element("T1", {0, 0}, {180, 180}, kButton) + "]}"});
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_NE(wide[0].find("its mask runs off the screen"), std::string::npos) << wide[0];
}

// A wheel turned an eighth near the bottom edge: its square's corners would run off, but a disc
// shows only its circle, which fits; the same square without the disc does run off.
TEST_F(LayoutCheckTest, ATurnedDiscReachesOnlyAsFarAsItsCircle) {
    for (const bool disc : {true, false}) {
        LoadJson(
            R"({"objects":[{"name":"Canvas","components":[{"type":"Canvas"}],"children":[{"name":"Wheel","position":[0,-200,0],"rotation":[0,0,45],"components":[{"type":"RectTransform","size":[600,600]},{"type":"Image","raycastTarget":false}]}]}]})");
        if (disc) {
            auto sprite = std::make_shared<Sprite>();
            sprite->texture = std::make_shared<Texture>();
            sprite->texture->pattern = "wheel";
            Get<Image>("/Canvas/Wheel").sprite = sprite;
        }
        Step();
        const auto problems = CheckLayout(rt(), kHalf);
        if (disc) {
            EXPECT_TRUE(problems.empty()) << problems[0];
        } else {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_NE(problems[0].find("/Canvas/Wheel: 849 x 849 px"), std::string::npos)
                << problems[0];
        }
    }
}

// The house-ad banner is drawn over everything at the foot of the screen, at its own size
// whatever the UI scale: a button or a panel under it is reported, a drag surface behind it and
// a panel clear of it are not.
TEST_F(LayoutCheckTest, NothingToPressLiesUnderTheAdBanner) {
    const std::string low = Element("Low", {0, -460}, {300, 100}, kButton);
    const std::string panel = R"(,{"type":"Image","raycastTarget":false})";
    const std::string stats = Element("Stats", {-460, -400}, {400, 250}, panel);
    const std::string clear = Element("Clear", {-600, 200}, {500, 250}, panel);
    const std::string pad =
        R"({"name":"Pad","components":[{"type":"RectTransform","stretch":true,"size":[0,0]},{"type":"Image"},{"type":"DragRelay"}]})";
    for (const std::string& p : Check({pad, low, stats, clear})) ADD_FAILURE() << p;
    rt().global<ZorvexAds>().ShowSmartBanner();
    const auto problems = CheckLayout(rt(), kHalf);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("the ad banner covers part of /Canvas/Stats"), std::string::npos)
        << problems[0];
    EXPECT_NE(problems[1].find("/Canvas/Low and the ad banner overlap"), std::string::npos)
        << problems[1];
    // 640 x 80 at the reference size, at a UI scale of 150 % too.
    UISystem::Of(rt()).uiScale = 1.5f;
    EXPECT_EQ(UISystem::Of(rt()).BannerArea()->height, 80.f);
    EXPECT_EQ(UISystem::Of(rt()).BannerArea()->width, 640.f);
}

TEST_F(LayoutCheckTest, TheCanvasSpansAnyScreenAndKeepsAnchorsAtItsEdges) {
    // On a 4:3 screen the 1920-unit width fits and the canvas grows taller; a button anchored
    // to the top right stays in that corner, and nothing runs off.
    const std::string corner =
        R"({"name":"C","position":[-160,-60,0],"components":[{"type":"RectTransform","size":[300,100],"anchor":[1,1]},{"type":"Image"},{"type":"Button"}]})";
    for (Vec2 screen : {Vec2{800, 600}, Vec2{1280, 720}, Vec2{2560, 1080}}) {
        EXPECT_TRUE(Check({corner}, screen).empty()) << screen.x;
        auto& ui = UISystem::Of(rt());
        const float k = ui.Scale();
        EXPECT_FLOAT_EQ(k, std::min(screen.x / 1920, screen.y / 1080));
        EXPECT_EQ(ui.HitTest({screen.x - 20 * k, 20 * k}), &Find("/Canvas/C")) << screen.x;
    }
}

TEST(TextLayout, WordsWrapGreedilyAndLinesBreakOnNewlines) {
    const TextBlock b = LayOutText("AB CD EF\nG", 10, 26, kHalf);  // 5 px a glyph
    EXPECT_EQ(b.lines, (std::vector<std::string>{"AB CD", "EF", "G"}));
    EXPECT_FLOAT_EQ(b.width, 25);
    EXPECT_FLOAT_EQ(b.height, 30);
    EXPECT_EQ(DecodeUtf8("a\u2605\xff").size(), 3u);
    EXPECT_EQ(DecodeUtf8("\xff")[0], U'\uFFFD');
}

// Larger text grows where its rectangle has the room, never onto another line and never from
// edge to edge (5 px a glyph at 10 px).
TEST(TextLayout, LargerTextGrowsOnlyWithinItsLinesAndMargins) {
    struct Case {
        const char* text;
        float width, height, expected;
    };
    const Case cases[] = {
        {"GO", 100, 100, 12.5f},        // room for the whole growth
        {"ABCDEFGH", 50, 100, 11.25f},  // as far as the margins: 45 of 50 px
        {"AB CD", 30, 100, 10.8f},      // at 12.5 px it would fit only on a second line
        {"ABCD", 21, 100, 10},          // fits, with no margin to grow into
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GrownPixelSize(c.text, 10, 1.25f, c.width, c.height, kHalf), c.expected, 0.2f)
            << c.text;
}

}  // namespace
}  // namespace sky

namespace sky {
namespace {

TEST_F(LayoutCheckTest, AButtonLightsUnderTheMouseAndGreysWhenItCannotBeUsed) {
    const std::string label =
        R"(,"children":[{"name":"Label","components":[{"type":"RectTransform","stretch":true,"size":[0,0]},{"type":"Text","text":"GO"}]}])";
    Check({Element("A", {-300, 0}, {300, 100}, kButton, label),
           Element("Off", {0, 0}, {200, 100},
                   R"(,{"type":"Image"},{"type":"Button","interactable":false})"),
           R"({"name":"Lock","active":false,"components":[{"type":"RectTransform"}]})",
           Element("Sel", {300, 0}, {200, 100},
                   kButton + R"(,{"type":"UnavailableLook","whileActive":"/Canvas/Lock"})")});
    auto& ui = UISystem::Of(rt());
    Object& a = Find("/Canvas/A");
    Object* hovered = ui.HoveredButton({660, 540});
    EXPECT_EQ(hovered, &a);
    EXPECT_EQ(UISystem::LookOf(a, hovered), ButtonLook::Hovered);
    EXPECT_EQ(UISystem::LookOf(Find("/Canvas/A/Label"), hovered),
              ButtonLook::Hovered);  // its label with it
    EXPECT_EQ(UISystem::LookOf(a, nullptr), ButtonLook::Plain);
    // A button that cannot be used lights up for nobody.
    EXPECT_EQ(ui.HoveredButton({960, 540}), nullptr);
    EXPECT_EQ(UISystem::LookOf(Find("/Canvas/Off"), nullptr), ButtonLook::Unavailable);
    // A look that follows another object, the button still pressable.
    Object& sel = Find("/Canvas/Sel");
    EXPECT_EQ(UISystem::LookOf(sel, nullptr), ButtonLook::Plain);
    Find("/Canvas/Lock").SetActive(true);
    EXPECT_EQ(UISystem::LookOf(sel, nullptr), ButtonLook::Unavailable);
    EXPECT_TRUE(sel.GetComponent<Button>()->IsUsable());
}

}  // namespace
}  // namespace sky
