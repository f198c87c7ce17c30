// The garages played through the console against the real scenes, each from a fresh store: a
// purchase in the browsing garage, the timed unlock and the customization in the other one.
#include <gtest/gtest.h>

#include <chrono>

#include "e2e/Flows.h"
#include "platform/core/Time.h"
#include "platform/kits/TrustedClock.h"

namespace skyshift::e2e {
namespace {

// The whole script runs before the first expectation, so each inspect line records a snapshot and
// the checks below read those records afterwards. A target inspected twice, such as
// /Canvas/BuyDlg, comes back from InspectedAll in script order, which is how one run can show the
// state before and after the purchase.
TEST(GarageFlows, BuyingCar2SpendsItsPriceAndTheMissionIsPlayedInIt) {
    e2e::Run run;
    // The coins stand for earlier missions' kills (17 kills at 30 coins each).
    ASSERT_EQ(run.Play("until-scene MainMenu 10\n"
                       "pref set Coins int 510\n"
                       "wait 1\n"
                       "tap MainMenu.Play\n"
                       "until-scene garage_scene 5\n"
                       "wait 1\n"
                       "tap VehicleSelectionController.Next\n"
                       "wait 1\n"
                       "inspect /Canvas/PlayButton\n"
                       "inspect /Canvas/Price.Text.text\n"
                       "tap VehicleSelectionController.OnBuy\n"
                       "inspect /Canvas/BuyDlg\n"
                       "tap VehicleSelectionController.OnBuyYes\n"
                       "inspect /Canvas/BuyDlg\n"
                       "inspect /Canvas/PlayButton\n"
                       "inspect /Canvas/UnlockedText\n"
                       "inspect /Canvas/Coins/Value.Text.text\n"
                       "tap VehicleSelectionController.OnPlay\n"
                       "until-scene LevelSelection 5\n"
                       "wait 1\n"
                       "tap LevelController.OnClick 1\n"
                       "until-scene GamePlay 10\n"
                       "wait 1\n"
                       "inspect PT07GamePlay.bike\n"
                       "inspect /Vehicles/Car1\n"
                       "prefs\n"),
              0)
        << run.Dump();
    // The two lists are taken at different moments: play[0] is from before OnBuy and play[1] from
    // after OnBuyYes, while dialog[0] is from between those two taps. Moving an inspect line in
    // the script changes what an index means here.
    const auto play = run.InspectedAll("/Canvas/PlayButton");
    const auto dialog = run.InspectedAll("/Canvas/BuyDlg");
    // These must be ASSERTs: they leave the test before play[1] or dialog[1] can index past the
    // end of a shorter list.
    ASSERT_EQ(play.size(), 2u);
    ASSERT_EQ(dialog.size(), 2u);
    // Car 2 is for sale: its price counted up to 500, no play button.
    EXPECT_FALSE(play[0]["activeSelf"].get<bool>());
    // The label is compared as text, and the second waited after Next gives its count-up time to
    // reach the final figure.
    EXPECT_EQ(run.Inspected("/Canvas/Price.Text.text"), "500");
    EXPECT_TRUE(dialog[0]["activeSelf"].get<bool>());
    // Bought: the dialog closes, the play button replaces the buy button, the balance drops.
    EXPECT_FALSE(dialog[1]["activeSelf"].get<bool>());
    EXPECT_TRUE(play[1]["activeSelf"].get<bool>());
    EXPECT_TRUE(run.Inspected("/Canvas/UnlockedText")["activeSelf"].get<bool>());
    // 510 coins less the price of 500 leaves 10. The label and the store are checked separately,
    // so a balance that is shown but not saved, or saved but not shown, fails.
    EXPECT_EQ(run.Inspected("/Canvas/Coins/Value.Text.text"), "10");
    auto prefs = run.Inspected("prefs");
    EXPECT_EQ(prefs["Coins"], 10);
    // Two numberings meet here: the key _VehicleType2 counts cars from 1, whereas VehicleNumber
    // counts from 0, so car 2 is stored as 1.
    EXPECT_EQ(prefs["_VehicleType2"], 0);
    EXPECT_EQ(prefs["VehicleNumber"], 1);
    // The mission is driven in the car that was bought.
    EXPECT_EQ(run.Inspected("PT07GamePlay.bike"), "/Vehicles/Car2");
    // Car 1 has to be switched off as well; the bike field naming Car2 would not show that.
    EXPECT_FALSE(run.Inspected("/Vehicles/Car1")["activeSelf"].get<bool>());
}

// Both taps on SelectButton run the same check, at 23 and at 23 + 1 = 24 hours. The first must
// leave CarLock at 1 and the second must raise it to 2, so the pair pins the limit from both
// sides.
TEST(GarageFlows, TheNextCarOpensOnlyOnceTwentyFourHoursHavePassed) {
    HostOptions o;
    o.garage = "custom";
    e2e::Run run(o);
    ASSERT_EQ(run.Play("until-scene MainMenu 10\n"
                       "wait 1\n"
                       "tap MainMenu.Play\n"
                       "until-scene garage_scene 5\n"
                       "wait 1\n"
                       "tap VehicleSelection.RightButton\n"
                       "wait 1\n"
                       "inspect /Canvas/CarLock\n"
                       "clock +23\n"
                       "tap VehicleSelection.SelectButton\n"  // closed: runs the check
                       "inspect /Canvas/Ind/IndText.Text.text\n"
                       "pref get CarLock\n"
                       "clock +1\n"
                       "tap VehicleSelection.SelectButton\n"
                       "inspect /Canvas/Congrats\n"
                       "inspect /Canvas/CarLock\n"
                       "pref get CarLock\n"),
              0)
        << run.Dump();
    const auto lock = run.InspectedAll("/Canvas/CarLock");
    // A value read with "pref get" is recorded under the whole command, while an inspect is
    // recorded under its target alone, hence the two styles of key.
    const auto carLock = run.InspectedAll("pref get CarLock");
    ASSERT_EQ(lock.size(), 2u);
    ASSERT_EQ(carLock.size(), 2u);
    // lock[0] is from before the clock moves and lock[1] from after the second tap; the refused
    // tap in between is judged by its message and by CarLock.
    EXPECT_TRUE(lock[0]["activeSelf"].get<bool>());
    // 23 hours in: one hour (and a little) to go.
    EXPECT_EQ(run.Inspected("/Canvas/Ind/IndText.Text.text"), "This will be unlock after 1 hour.");
    EXPECT_EQ(carLock[0], 1);
    // 24 hours: car 2 opens, with its congratulations.
    EXPECT_EQ(carLock[1], 2);
    EXPECT_TRUE(run.Inspected("/Canvas/Congrats")["activeSelf"].get<bool>());
    EXPECT_FALSE(lock[1]["activeSelf"].get<bool>());
}

TEST(GarageFlows, CustomizationIsKeptAcrossSceneLoadsAndLaunches) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // store.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("skyshift-e2e-custom-" + std::to_string(::getpid()));
    // An ASSERT that fails further down returns before the clean-up at the end, and process ids
    // get reused, so a folder left behind is emptied first; old preferences would otherwise leak
    // into this launch.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    HostOptions o;
    o.garage = "custom";
    // Both launches below are built from these same options, and this path is the one thing that
    // carries the paint and tyres from the first to the second.
    o.store = dir / "prefs.db";
    // Declared outside the blocks because the values must outlive the first Run, which ends with
    // its block before the second one opens the store.
    nlohmann::json painted, tyre;
    {
        e2e::Run run(o);
        ASSERT_EQ(run.Play("until-scene MainMenu 10\n"
                           "wait 1\n"
                           "tap MainMenu.Play\n"
                           "until-scene garage_scene 5\n"
                           "wait 1\n"
                           "tap VehicleSelection.PaintButton\n"
                           "wait 1\n"
                           "tap VehicleSelection.PaintCar 3\n"
                           "tap VehicleSelection.TyresButton\n"
                           "wait 1\n"
                           "tap VehicleSelection.ChangeTyres 5\n"
                           "inspect VehicleData.carColors.3\n"
                           "inspect VehicleData.tyreMats.0\n"
                           "load MainMenu\n"
                           "until-scene MainMenu 2\n"
                           "wait 1\n"
                           "tap MainMenu.Play\n"
                           "until-scene garage_scene 5\n"
                           "wait 1\n"
                           "inspect VehicleData.carMats.0\n"
                           "prefs\n"),
                  0)
            << run.Dump();
        painted = run.Inspected("VehicleData.carColors.3");
        tyre = run.Inspected("VehicleData.tyreMats.0");
        // PaintCar 3 must give car 1 the colour at position 3 of carColors. The material is read
        // after the main menu and the garage have been loaded again, so this also covers the scene
        // change.
        EXPECT_EQ(run.Inspected("VehicleData.carMats.0")["color"], painted);
        auto prefs = run.Inspected("prefs");
        EXPECT_EQ(prefs["CarColor1"], 4);  // table position + 1
        // ChangeTyres 5 is stored as 5 + 1 = 6. The 1 ending the key is car 1, the same car that
        // carMats and tyreMats hold at position 0.
        EXPECT_EQ(prefs["Tyre1"], 6);
    }
    // Without this a missing colour would pass, since null compares equal to null in the second
    // launch.
    ASSERT_FALSE(painted.is_null());
    // A new launch on the same store: the mission's car 1 wears the same body colour and tyres.
    {
        e2e::Run run(o);
        // This script goes to the mission without entering the garage or tapping any paint or tyre
        // button, so the look can't come from a choice made in this launch.
        ASSERT_EQ(run.Play("until-scene MainMenu 10\n"
                           "pref set CurrentLevel int 1\n"
                           "load GamePlay\n"
                           "until-scene GamePlay 5\n"
                           "wait 1\n"
                           "inspect VehicleData.carMats.0\n"
                           "inspect VehicleData.tyreMats.0\n"),
                  0)
            << run.Dump();
        EXPECT_EQ(run.Inspected("VehicleData.carMats.0")["color"], painted);
        EXPECT_EQ(run.Inspected("VehicleData.tyreMats.0")["textures"], tyre["textures"]);
    }
    // The error_code overload reports a failure instead of throwing, so a folder that can't be
    // deleted doesn't fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace skyshift::e2e

namespace skyshift::e2e {
namespace {

// A stalled window frame: the game steps at most 0.1 s of it, the trusted clock (the 24-hour
// unlock, the daily spin) all of it.
TEST(GarageFlows, AStalledWindowFrameKeepsAllItsTimeOnTheClock) {
    e2e::Run run;
    ASSERT_TRUE(run.ok());
    const auto clockBefore = run.host().clock().NowUtc();
    const double gameBefore = static_cast<double>(sky::Time::unscaledTime());
    // The frames are fed straight to the console rather than through a script, which lets the test
    // choose each length: two above the 0.1 s limit and one below it.
    for (double stall : {5.0, 3600.0, 0.05}) run.console().Frame(stall);
    // 5 + 3600 + 0.05 s is 3,605,050 ms. The comparison is exact, so the clock may move by the
    // frame lengths only, not by the real time the test takes.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(run.host().clock().NowUtc() -
                                                                    clockBefore)
                  .count(),
              3'605'050);
    // Game time gets 0.1 + 0.1 + 0.05 = 0.25 s: the two long frames are cut and the short one
    // passes whole. The tolerance covers float rounding.
    EXPECT_NEAR(static_cast<double>(sky::Time::unscaledTime()) - gameBefore, 0.25, 1e-3);
}

}  // namespace
}  // namespace skyshift::e2e
