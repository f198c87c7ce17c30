// Every screen and panel a player can reach fits the screen at the sizes players have: nothing
// off the screen, no text cut, no button or text over another (see platform/ui/LayoutCheck.h).
// A full-screen window has the same sizes, so the same layouts.
#include <algorithm>

#include "Layout.h"
#include "gameplay/TextReading.h"
#include "platform/ui/UISystem.h"

namespace skyshift::e2e {
namespace {

class Layout : public testing::TestWithParam<ScreenState> {};

TEST_P(Layout, FitsAtEverySize) {
    static const UiFont font;
    ASSERT_TRUE(font.ok()) << "the UI font \"" << sky::UiFontFile()
                           << "\" is missing (scripts/install-deps.sh installs it)";
    int sizes = 0;
    AtEachSize(GetParam(), [&](const ScreenSize&, e2e::Run& run) {
        for (const std::string& p : sky::CheckLayout(run.host().rt(), font.advance()))
            ADD_FAILURE() << p;
        ++sizes;
    });
    EXPECT_EQ(sizes, static_cast<int>(PlayerScreenSizes().size()));
}

std::string Name(const testing::TestParamInfo<ScreenState>& info) {
    std::string n;
    for (char c : info.param.name) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return n;
}
INSTANTIATE_TEST_SUITE_P(Screens, Layout, testing::ValuesIn(ReachableScreens()), Name);

}  // namespace
}  // namespace skyshift::e2e

namespace skyshift::e2e {
namespace {

// The "just won" screen is what it says: the won panel fully popped in while the score popups
// of the last kills still show, beside it at every size and UI scale.
TEST(Looks, JustWonShowsTheScorePopupsBesideTheWonPanel) {
    const ScreenState* s = nullptr;
    for (const ScreenState& x : ReachableScreens())
        if (x.name == "mission, just won") s = &x;
    ASSERT_NE(s, nullptr);
    int sizes = 0;
    for (const float scale : {0.75f, 1.f, 1.25f, 1.5f}) {
        HostOptions options;
        options.startScene = s->scene;
        e2e::Run run(options);
        ASSERT_TRUE(run.ok());
        sky::Runtime& rt = run.host().rt();
        sky::UISystem::Of(rt).uiScale = scale;
        ASSERT_EQ(run.Play(s->script), 0) << run.Dump();
        for (const ScreenSize& size : PlayerScreenSizes()) {
            run.Play("screen " + std::to_string(size.width) + " " + std::to_string(size.height) +
                     "\nframes 2\n");
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) +
                         ", UI scale " + std::to_string(static_cast<int>(scale * 100)) + " %");
            ASSERT_FLOAT_EQ(sky::UISystem::Of(rt).AppliedUiScale(), scale);
            sky::Object* panel = rt.activeScene().FindPath("/HUDCanvas/LevelCompletePanel");
            ASSERT_NE(panel, nullptr);
            EXPECT_TRUE(panel->activeInHierarchy());
            EXPECT_NEAR(panel->transform().localScale().x, 1.f, 0.01f);
            const sky::Rect won = panel->GetComponent<sky::RectTransform>()->canvasRect();
            int popups = 0;
            for (auto& o : rt.activeScene().FindPath("/HUDCanvas")->children()) {
                if (o->name() != "ScoreText" || !o->activeInHierarchy()) continue;
                ++popups;
                const sky::Rect r = o->GetComponent<sky::RectTransform>()->canvasRect();
                const bool apart = r.x >= won.x + won.width || r.x + r.width <= won.x ||
                                   r.y >= won.y + won.height || r.y + r.height <= won.y;
                EXPECT_TRUE(apart) << "a score popup covers the won panel";
            }
            EXPECT_GT(popups, 0);
            ++sizes;
        }
    }
    EXPECT_EQ(sizes, 4 * static_cast<int>(PlayerScreenSizes().size()));
}

// SPIN is greyed once spun (until the next spin is due), SELECT on a closed car; the coins show
// in both garages.
TEST(Looks, SpinAfterASpinAndSelectOnAClosedCarLookUnavailable) {
    auto screen = [](const std::string& name) {
        for (const ScreenState& s : ReachableScreens())
            if (s.name == name) return s;
        ADD_FAILURE() << "no screen " << name;
        return ScreenState{};
    };
    struct Case {
        const char* screen;
        const char* button;
        sky::ButtonLook look;
    };
    for (const Case& c :
         {Case{"spin wheel", "/Canvas/SpinButton", sky::ButtonLook::Plain},
          Case{"spin wheel, spun", "/Canvas/SpinButton", sky::ButtonLook::Unavailable},
          Case{"custom garage", "/Canvas/SelectButton", sky::ButtonLook::Plain},
          Case{"custom garage, a closed car", "/Canvas/SelectButton",
               sky::ButtonLook::Unavailable}}) {
        const ScreenState s = screen(c.screen);
        HostOptions o;
        o.startScene = s.scene;
        o.garage = s.garage;
        e2e::Run run(o);
        ASSERT_EQ(run.Play(s.script), 0) << run.Dump();
        sky::Object* b = run.host().rt().activeScene().FindPath(c.button);
        ASSERT_NE(b, nullptr) << c.button;
        EXPECT_EQ(sky::UISystem::LookOf(*b, nullptr), c.look) << c.screen;
    }
    HostOptions o;
    o.garage = "custom";
    o.startScene = "MainMenu";
    e2e::Run custom(o);
    ASSERT_EQ(custom.Play("pref set Coins int 1234\nwait 1\ntap MainMenu.Play\nwait 3\ninspect "
                          "/Canvas/Coins/Value.Text.text\n"),
              0);
    EXPECT_EQ(custom.Inspected("/Canvas/Coins/Value.Text.text"), "1234");
}

}  // namespace
}  // namespace skyshift::e2e

namespace skyshift::e2e {
namespace {

// The sticks and fire buttons show while fingers are used: keys (axis, hold, press), a pad and
// the mouse put them away, a finger brings them back; what they are hit by follows what shows.
TEST(TouchControls, ShowOnlyWhileTouchIsUsed) {
    HostOptions o;
    o.startScene = "GamePlay";
    e2e::Run run(o);
    ASSERT_EQ(run.Play("wait 2\ntap PT07GamePlay.StartLevel\nwait 1\n"), 0) << run.Dump();
    sky::Runtime& rt = run.host().rt();
    sky::UISystem& ui = sky::UISystem::Of(rt);
    sky::Object* steer = rt.activeScene().FindPath("/HUDCanvas/BikeControls/Steer");
    ASSERT_NE(steer, nullptr);
    auto* r = steer->GetComponent<sky::RectTransform>();
    auto shown = [&] {
        const auto order = ui.DrawOrder();
        const sky::Vec2 at = ui.CanvasToScreen(r->canvasRect().center());
        return std::find(order.begin(), order.end(), steer) != order.end() &&
               ui.HitTest(at) == steer;
    };
    EXPECT_TRUE(shown());  // no input yet
    struct Step {
        const char* input;
        bool shown;
    };
    for (const Step& s :
         {Step{"axis Vertical 1", false}, Step{"finger 300 800", true}, Step{"hold Brake", false},
          Step{"pointer down at 300 800 1 ; pointer up at 300 800 1", true},
          Step{"mouse 10 10 up", false}, Step{"touch 500 500", true}, Step{"press Fire1", false}}) {
        ASSERT_EQ(run.Play(std::string(s.input) + "\nframes 2\n"), 0) << s.input << run.Dump();
        EXPECT_EQ(shown(), s.shown) << s.input;
    }
}

}  // namespace
}  // namespace skyshift::e2e

namespace skyshift::e2e {
namespace {

// Each mission's briefing, typed out in full, fits the briefing panel at every size.
TEST(Layout, EveryBriefingFitsItsPanel) {
    static const UiFont font;
    ASSERT_TRUE(font.ok());
    HostOptions o;
    o.startScene = "GamePlay";
    e2e::Run run(o);
    ASSERT_EQ(run.Play("wait 2\n"), 0) << run.Dump();
    sky::Runtime& rt = run.host().rt();
    auto* reading = rt.FindObjectOfType<TextReading>(true);
    ASSERT_NE(reading, nullptr);
    sky::Text& shown = *reading->thisText.get();
    ASSERT_EQ(reading->text.size(), 10u);
    for (const ScreenSize& size : PlayerScreenSizes()) {
        run.Play("screen " + std::to_string(size.width) + " " + std::to_string(size.height) +
                 "\nframes 1\n");
        for (std::size_t m = 0; m < reading->text.size(); ++m) {
            shown.text = reading->text[m];  // as it stands once typed out
            for (const std::string& p : sky::CheckLayout(rt, font.advance()))
                ADD_FAILURE() << "mission " << m + 1 << ": " << p;
        }
    }
}

}  // namespace
}  // namespace skyshift::e2e

namespace skyshift::e2e {
namespace {

// The parking bar of a parking mission, up while the on-screen stick and pedals show, fits
// between them at every UI scale and size.
TEST(Layout, TheParkingBarFitsAtEveryUiScale) {
    static const UiFont font;
    ASSERT_TRUE(font.ok());
    HostOptions o;
    o.startScene = "MainMenu";
    e2e::Run run(o);
    ASSERT_EQ(run.Play("pref set CurrentLevel int 3\nload GamePlay\nwait 2\ntap "
                       "PT07GamePlay.StartLevel\nwait 1\n"),
              0)
        << run.Dump();
    sky::Runtime& rt = run.host().rt();
    sky::Object* parking = rt.activeScene().FindPath("/Missions/Mission3/Route/Parking");
    ASSERT_NE(parking, nullptr);
    parking->SetActive(true);  // as when its checkpoint is reached
    sky::Object* bar =
        rt.activeScene().FindPath("/Missions/Mission3/Route/Parking/ParkingCanvas/ParkingBar");
    ASSERT_NE(bar, nullptr);
    for (const float scale : {0.75f, 1.f, 1.25f, 1.5f}) {
        sky::UISystem::Of(rt).uiScale = scale;
        for (const ScreenSize& size : PlayerScreenSizes()) {
            run.Play("screen " + std::to_string(size.width) + " " + std::to_string(size.height) +
                     "\nframes 2\n");
            ASSERT_TRUE(bar->activeInHierarchy());
            ASSERT_FLOAT_EQ(sky::UISystem::Of(rt).AppliedUiScale(), scale);
            for (const std::string& p : sky::CheckLayout(rt, font.advance()))
                ADD_FAILURE() << "UI scale " << scale * 100 << " %: " << p;
        }
    }
}

}  // namespace
}  // namespace skyshift::e2e
