// The menu screens played through the console against the real scenes, each from a fresh store:
// the main menu's exit panel and the spin wheel.
#include <gtest/gtest.h>

#include "e2e/Flows.h"

namespace skyshift::e2e {
namespace {

// The panel is read at three moments: 1.1 s after Exit, 1.1 s after No, and only 0.1 s after the
// second Exit, which catches it in mid-growth.
TEST(MenuFlows, ExitPanelGrowsShrinksAwayGrowsAgainAndYesQuits) {
    e2e::Run run;
    ASSERT_EQ(run.Play("until-scene MainMenu 10\n"
                       "wait 1\n"
                       "tap MainMenu.Exit\n"
                       "wait 1.1\n"
                       "inspect /Canvas/ExitPanel\n"
                       "tap MainMenu.No\n"
                       "wait 1.1\n"
                       "inspect /Canvas/ExitPanel\n"
                       "tap MainMenu.Exit\n"
                       "wait 0.1\n"
                       "inspect /Canvas/ExitPanel\n"
                       "wait 1\n"
                       "tap MainMenu.Yes\n"
                       "wait 1\n"
                       "scene\n"),  // not run: the game has quit
              0)
        << run.Dump();
    const auto panel = run.InspectedAll("/Canvas/ExitPanel");
    // A failed ASSERT leaves the test, so the indexes 0 to 2 below exist. The readings stand in
    // script order.
    ASSERT_EQ(panel.size(), 3u);
    EXPECT_TRUE(panel[0]["activeSelf"].get<bool>());
    EXPECT_NEAR(panel[0]["localScale"][0].get<double>(), 1.0, 1e-3);
    EXPECT_FALSE(panel[1]["activeSelf"].get<bool>());
    EXPECT_NEAR(panel[1]["localScale"][0].get<double>(), 0.0, 1e-3);
    EXPECT_TRUE(panel[2]["activeSelf"].get<bool>());  // growing again from nothing
    // Strict bounds on both sides: a panel that jumped straight to full size, or had not begun to
    // grow, would fail here.
    EXPECT_LT(panel[2]["localScale"][0].get<double>(), 0.9);
    EXPECT_GT(panel[2]["localScale"][0].get<double>(), 0.0);
    // Every press logged before it acted, the last one just before the quit.
    auto events = run.Events();
    // Other event types are dropped, so the exact comparison catches a missing, doubled or late
    // press as well as a quit that comes before Exit_Yes.
    std::vector<std::string> order;
    for (auto& e : events)
        if (e["type"] == "analytics" || e["type"] == "quit")
            order.push_back(e["type"] == "quit" ? "quit" : e["event"].get<std::string>());
    EXPECT_EQ(order, (std::vector<std::string>{"Exit", "Exit_No", "Exit", "Exit_Yes", "quit"}));
    // Null because the script's last command was never reached. A scene name here would mean the
    // game played on after Yes.
    EXPECT_TRUE(run.Inspected("scene").is_null());
}

TEST(MenuFlows, SpinWheelPaysOncePerDayAndBackReturnsToTheGarage) {
    e2e::Run run;
    ASSERT_EQ(run.Play("until-scene MainMenu 10\n"
                       "wait 1\n"
                       "tap MainMenu.Play\n"
                       "until-scene garage_scene 5\n"
                       "wait 1\n"
                       "tap VehicleSelectionController.GotoSpinWheel\n"
                       "until-scene SpinWheel 2\n"
                       "wait 1\n"
                       "tap SpinWheel.Spin\n"
                       "wait 5\n"
                       "inspect SpinWheel\n"
                       "pref get Coins\n"
                       "inspect /Canvas/SpinButton.Button.interactable\n"
                       "clock +24\n"
                       "wait 1\n"
                       "inspect /Canvas/SpinButton.Button.interactable\n"
                       "tap SpinWheel.Back\n"
                       "until-scene garage_scene 2\n"),
              0)
        << run.Dump();
    EXPECT_TRUE(HasAnalytics(run, "GotoSpin", "VehicleSelection"));
    auto wheel = run.Inspected("SpinWheel");
    EXPECT_FALSE(wheel["spinning"].get<bool>());
    // The expected sum is taken from the wheel itself, so the test holds whichever prize comes up.
    // The store starts fresh, so the coins must equal this one prize.
    const int prize = wheel["lastPrize"].get<int>();
    EXPECT_GT(prize, 0);
    EXPECT_EQ(run.Inspected("pref get Coins"), prize);
    const auto spinnable = run.InspectedAll("/Canvas/SpinButton.Button.interactable");
    // The first reading follows the spin, the second comes after the clock has moved 24 hours on.
    ASSERT_EQ(spinnable.size(), 2u);
    EXPECT_EQ(spinnable[0], false);  // one spin a day
    EXPECT_EQ(spinnable[1], true);
    // The garage was also loaded on the way in. Only the last scene shows that Back worked.
    EXPECT_EQ(SceneNames(run).back(), "garage_scene");
}

}  // namespace
}  // namespace skyshift::e2e
