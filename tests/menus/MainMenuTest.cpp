/*
 * Drives the main menu screen through its buttons in a headless runtime, using a small scene held
 * in a string instead of the shipped one. Button presses go through the UI system to the menu
 * component, and a listener on the analytics sink notes the state of the exit panel, the quit
 * request and the opened links at the moment an event is logged. Comparing those notes shows that
 * logging comes before the effect. The remaining tests cover the reset of time scale and audio
 * pause on start, and the exit panel's scale animation.
 */
#include <gtest/gtest.h>

#include "menus/MainMenu.h"
#include "platform/audio/AudioSource.h"
#include "platform/services/Services.h"
#include "platform/ui/UISystem.h"
#include "support/Fixture.h"

namespace skyshift {
namespace {

// ExitPanel starts inactive with scale 0, so the first Exit press has to both activate it and grow
// it. The Yes and No buttons sit inside it and depend on it being shown.
constexpr const char* kMenu = R"({"objects":[
  {"name":"Menu","components":[{"type":"MainMenu","exitPanel":"/Canvas/ExitPanel"}]},
  {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
    {"name":"Play","components":[{"type":"RectTransform"},{"type":"Button","onClick":[{"op":"MainMenu.Play"}]}]},
    {"name":"Exit","components":[{"type":"RectTransform"},{"type":"Button","onClick":[{"op":"MainMenu.Exit"}]}]},
    {"name":"Rate","components":[{"type":"RectTransform"},{"type":"Button","onClick":[{"op":"MainMenu.RateUs"}]}]},
    {"name":"More","components":[{"type":"RectTransform"},{"type":"Button","onClick":[{"op":"MainMenu.MoreApps"}]}]},
    {"name":"ExitPanel","active":false,"scale":[0,0,0],"components":[{"type":"RectTransform"}],"children":[
      {"name":"Yes","components":[{"type":"RectTransform"},{"type":"Button","onClick":[{"op":"MainMenu.Yes"}]}]},
      {"name":"No","components":[{"type":"RectTransform"},{"type":"Button","onClick":[{"op":"MainMenu.No"}]}]}]}]}]})";

class MainMenuTest : public sky::testing::Headless {
protected:
    // The listener is set before a scene is loaded, so it also catches events logged while
    // loading. It looks the panel up anew for each event, and a scene without that panel is noted
    // as "off".
    void SetUp() override {
        rt().AddSceneText("garage_scene", R"({"objects":[]})");
        // What the effects have done at the moment each event is logged.
        AnalyticsSink::Of(rt()).listener = [this](const AnalyticsSink::Event& e) {
            Object* panel = rt().activeScene().FindPath("/Canvas/ExitPanel");
            seen.push_back(e.event + "|" + e.screen +
                           "|panel=" + (panel && panel->activeSelf() ? "on" : "off") +
                           "|quit=" + (rt().quitRequested() ? "yes" : "no") +
                           "|links=" + std::to_string(Application::state().opened.size()));
        };
    }
    bool Press(const char* op) { return UISystem::Of(rt()).Press(op); }
    float PanelScale() { return Find("/Canvas/ExitPanel").transform().localScale().x; }
    std::vector<std::string> seen;
};

TEST_F(MainMenuTest, StartRunsTheGameAgainAndUnpausesAudio) {
    // Both values are spoiled before the load, so the expectations below can hold only if starting
    // the menu restores them.
    Time::SetTimeScale(0.f);
    Audio::SetPaused(true);
    LoadJson(kMenu, "MainMenu");
    Step();
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_FALSE(Audio::paused());
}

TEST_F(MainMenuTest, EveryButtonLogsItsEventBeforeItsEffect) {
    LoadJson(kMenu, "MainMenu");
    Step();
    ASSERT_TRUE(Press("MainMenu.RateUs"));
    ASSERT_TRUE(Press("MainMenu.MoreApps"));
    ASSERT_TRUE(Press("MainMenu.Exit"));
    // The panel needs about a second to open or close; 1.2 s lets it finish before the next press.
    Advance(1.2);
    ASSERT_TRUE(Press("MainMenu.No"));
    Advance(1.2);
    ASSERT_TRUE(Press("MainMenu.Exit"));
    Advance(1.2);
    ASSERT_TRUE(Press("MainMenu.Yes"));
    // An entry shows the state left by earlier presses, not by its own. MoreApps reads links=1
    // because RateUs has opened its link by then, while its own link comes after the log call. The
    // second Exit reads panel=off because No has finished closing the panel.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "RateUs_Panel|MainMenu|panel=off|quit=no|links=0",
                        "MoreApps|MainMenu|panel=off|quit=no|links=1",
                        "Exit|MainMenu|panel=off|quit=no|links=2",
                        "Exit_No|MainMenu|panel=on|quit=no|links=2",
                        "Exit|MainMenu|panel=off|quit=no|links=2",
                        "Exit_Yes|MainMenu|panel=on|quit=no|links=2",
                    }));
    EXPECT_TRUE(rt().quitRequested());
    const auto& opened = Application::state().opened;
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[0], opened[1]);  // the game's page, then the publisher's

    ASSERT_TRUE(Press("MainMenu.Play"));
    // Yes leaves the panel open and the quit request set, so Play still sees both. The scene
    // change itself takes effect in the following Step.
    EXPECT_EQ(seen.back(), "Play|MainMenu|panel=on|quit=yes|links=2");
    Step();
    EXPECT_EQ(rt().activeScene().name(), "garage_scene");
}

TEST_F(MainMenuTest, ExitNoExitShrinksHidesAndGrowsAgainFromZero) {
    LoadJson(kMenu, "MainMenu");
    Step();
    Press("MainMenu.Exit");
    EXPECT_TRUE(Find("/Canvas/ExitPanel").activeSelf());
    Advance(0.5);
    // Kept to compare the second opening with the first. It is already above 0.5 after half a
    // second.
    const float half = PanelScale();
    EXPECT_GT(half, 0.5f);
    Advance(0.6);
    EXPECT_FLOAT_EQ(PanelScale(), 1.f);

    Press("MainMenu.No");
    Advance(0.5);
    EXPECT_TRUE(Find("/Canvas/ExitPanel").activeSelf());  // still closing
    Advance(0.6);
    EXPECT_FALSE(Find("/Canvas/ExitPanel").activeSelf());
    EXPECT_FLOAT_EQ(PanelScale(), 0.f);

    Press("MainMenu.Exit");
    EXPECT_TRUE(Find("/Canvas/ExitPanel").activeSelf());
    Step(2);
    EXPECT_LT(PanelScale(), 0.3f);  // starts again from nothing
    Advance(0.5);
    // The second opening must follow the same curve as the first. The tolerance covers the two
    // extra frames stepped just before.
    EXPECT_NEAR(PanelScale(), half, 0.05f);
    Advance(0.6);
    EXPECT_FLOAT_EQ(PanelScale(), 1.f);
}

}  // namespace
}  // namespace skyshift
