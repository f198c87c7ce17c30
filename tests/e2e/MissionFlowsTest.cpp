// Missions played through the console against the real scenes, each from a fresh store: the way
// in, the won and lost outcomes, the parking and finish tasks, and pause.
#include <gtest/gtest.h>

#include "e2e/Flows.h"

namespace skyshift::e2e {
namespace {

// The script reads the story panel and the controls twice, on either side of the StartLevel tap.
// The 9 seconds before the tap give the briefing time to type the words searched for below.
TEST(MissionFlows, FirstLaunchGoesThroughTheMenusIntoTheBriefingOfMission1) {
    e2e::Run run;
    ASSERT_EQ(run.Play(kToMission1Briefing + "inspect Manager\n"
                                             "inspect PT07GamePlay.currentLevel\n"
                                             "inspect /HUDCanvas/StoryPanel\n"
                                             "inspect /HUDCanvas/Controls\n"
                                             "wait 9\n"
                                             "inspect /HUDCanvas/StoryPanel/Text.Text.text\n"
                                             "tap PT07GamePlay.StartLevel\n"
                                             "wait 1\n"
                                             "inspect /HUDCanvas/StoryPanel\n"
                                             "inspect /HUDCanvas/Controls\n"
                                             "inspect /Missions/Mission1\n"
                                             "inspect /Missions/Mission2\n"),
              0)
        << run.Dump();
    // The whole list is compared, so a scene skipped, loaded twice or loaded out of order fails.
    EXPECT_EQ(SceneNames(run), (std::vector<std::string>{"Loading", "MainMenu", "garage_scene",
                                                         "LevelSelection", "GamePlay"}));
    EXPECT_TRUE(HasAnalytics(run, "Play", "MainMenu"));
    EXPECT_TRUE(HasAnalytics(run, "Play", "VehicleSelection"));
    EXPECT_TRUE(HasAnalytics(run, "Level", "1"));
    // The first-run values, and the choices handed from screen to screen.
    EXPECT_EQ(LastWrite(run, "VehicleNumber"), 0);
    // Only mission 1 is open on a first run. Winning it raises this to 2, as the next test checks.
    EXPECT_EQ(LastWrite(run, "LevelLock"), 1);
    EXPECT_EQ(LastWrite(run, "CurrentLevel"), 1);

    // The mission number the gameplay scene holds must agree with the CurrentLevel stored on the
    // way there.
    EXPECT_EQ(run.Inspected("PT07GamePlay.currentLevel"), 1);
    auto m = run.Inspected("Manager");
    // Must agree with the "Kill 2 of them" of the briefing text, so a change to the number of
    // enemies in mission 1 touches both checks.
    EXPECT_EQ(m["totalEnemy"], 2);
    EXPECT_EQ(m["enemyKilled"], 0);
    EXPECT_FALSE(m["gameOver"].get<bool>());
    // The briefing types its text; the controls are hidden until the start button.
    EXPECT_NE(run.Inspected("/HUDCanvas/StoryPanel/Text.Text.text").dump().find("Kill 2 of them"),
              std::string::npos)
        << run.Inspected("/HUDCanvas/StoryPanel/Text.Text.text");
    // Both paths are inspected twice, and the earlier reading is needed as well as the later one.
    // The loop keeps the script's order, so index 0 is the briefing and index 1 is one second
    // after the start.
    auto events = run.Events("inspect");
    std::vector<nlohmann::json> story, controls;
    for (auto& e : events) {
        if (e["path"] == "/HUDCanvas/StoryPanel") story.push_back(e["value"]);
        if (e["path"] == "/HUDCanvas/Controls") controls.push_back(e["value"]);
    }
    ASSERT_EQ(story.size(), 2u);
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_TRUE(story[0]["activeSelf"].get<bool>());
    // The controls are hidden by a zero scale and not by being switched off, so activeSelf would
    // not tell the two states apart.
    EXPECT_EQ(controls[0]["localScale"], nlohmann::json::array({0.0, 0.0, 0.0}));
    EXPECT_FALSE(story[1]["activeSelf"].get<bool>());
    EXPECT_EQ(controls[1]["localScale"], nlohmann::json::array({1.0, 1.0, 1.0}));
    // The mission that was chosen is switched on and its neighbour stays off.
    EXPECT_TRUE(run.Inspected("/Missions/Mission1")["activeSelf"].get<bool>());
    EXPECT_FALSE(run.Inspected("/Missions/Mission2")["activeSelf"].get<bool>());
    EXPECT_TRUE(Errors(run).empty()) << run.Dump();
}

// The two kills are given with no wait between them. After that the panel is read at 1 s and at 4
// s, and the store is read before NextLevel is tapped, so the coins and the lock come from the win
// and not from the change of scene.
TEST(MissionFlows, Mission1WonByKillsPaysOpensMission2AndNextGoesToTheGarage) {
    e2e::Run run;
    ASSERT_EQ(run.Play(kIntoMission1 + "kill Enemy\n"
                                       "inspect /HUDCanvas/Controls/Kills/Value.Text.text\n"
                                       "kill Enemy\n"
                                       "wait 1\n"
                                       "inspect /HUDCanvas/LevelCompletePanel\n"
                                       "wait 3\n"
                                       "inspect Manager\n"
                                       "inspect /HUDCanvas/LevelCompletePanel\n"
                                       "inspect /HUDCanvas/LevelCompletePanel/Complete\n"
                                       "inspect /HUDCanvas/LevelCompletePanel/Well\n"
                                       "inspect /HUDCanvas/Controls/Kills/Value.Text.text\n"
                                       "pref get Coins\n"
                                       "pref get LevelLock\n"
                                       "tap PT07GamePlay.NextLevel\n"
                                       "until-scene garage_scene 2\n"
                                       "pref get CurrentLevel\n"),
              0)
        << run.Dump();
    auto m = run.Inspected("Manager");
    EXPECT_EQ(m["enemyKilled"], 2);
    EXPECT_TRUE(m["levelComplete"].get<bool>());
    // Each kill pays once: 30 for a car killed by the player, 50 through a jet's falling wreck.
    std::vector<int> coins{0};
    // Collects each write of Coins behind a leading 0, so neighbours differ by one payment. Writes
    // of 30 and 80, for example, give 0, 30, 80 and the payments 30 and 50.
    for (auto& e : run.Events("pref"))
        if (e["key"] == "Coins") coins.push_back(e["value"].get<int>());
    // Two kills make two writes, three entries with the leading 0. A kill paid twice, or a further
    // payment for the win itself, would add an entry and fail.
    ASSERT_EQ(coins.size(), 3u) << run.Dump();
    for (size_t k = 1; k < coins.size(); ++k) {
        const int paid = coins[k] - coins[k - 1];
        EXPECT_TRUE(paid == 30 || paid == 50) << paid;
    }
    // The stored sum is read about 4 s after the last kill and must still be what that kill wrote.
    EXPECT_EQ(run.Inspected("pref get Coins"), coins.back());
    // LevelLock is read while the won panel is up, CurrentLevel only after NextLevel has led to
    // the garage.
    EXPECT_EQ(run.Inspected("pref get LevelLock"), 2);
    EXPECT_EQ(run.Inspected("pref get CurrentLevel"), 2);
    // The counter is inspected after the first kill and again at the end. Inspected gives the
    // latest reading, which is why 2 is expected.
    EXPECT_EQ(run.Inspected("/HUDCanvas/Controls/Kills/Value.Text.text"), "2");
    // The count guards against a win reported twice, which HasAnalytics alone would let through.
    EXPECT_EQ(CountAnalytics(run, "GamePlay_Success"), 1);
    EXPECT_TRUE(HasAnalytics(run, "GamePlay_Success", "1"));
    EXPECT_TRUE(HasAnalytics(run, "GamePlay_Next", "1"));
    // The won panel pops in 2 seconds after the last kill, to full size a second later.
    auto panel = run.Inspected("/HUDCanvas/LevelCompletePanel");
    EXPECT_TRUE(panel["activeInHierarchy"].get<bool>());
    EXPECT_NEAR(panel["localScale"][0].get<double>(), 1.0, 1e-3);
    // Both are children of the won panel, and this win must show the one without the other.
    EXPECT_TRUE(run.Inspected("/HUDCanvas/LevelCompletePanel/Complete")["activeSelf"].get<bool>());
    EXPECT_FALSE(run.Inspected("/HUDCanvas/LevelCompletePanel/Well")["activeSelf"].get<bool>());
    EXPECT_EQ(SceneNames(run).back(), "garage_scene");
}

// The three ways to lose, each from mission 1 just started.
TEST(MissionFlows, LostByDestructionByWaterAndByTimeShowTheirPanelAndKeepProgress) {
    struct Case {
        const char* name;
        // Run straight after the mission has started. Each ends in its own wait, long enough for
        // the end panel to reach full size before the shared part of the script inspects it.
        const char* commands;
        const char* panel;
        bool failEvent;  // a time-over logs no failure event
    };
    // The third case leaves 2 on the countdown and then waits 3.2 s, so the time runs out within
    // the wait and the panel still has time to open.
    const Case cases[] = {
        {"destroyed", "hurt 900\nwait 3.2\n", "/HUDCanvas/GameOverPanel", true},
        {"drowned", "goto Water\nwait 3.2\n", "/HUDCanvas/GameOverPanel", true},
        {"timed out", "set Timer.time 2\nwait 3.2\n", "/HUDCanvas/TimeOverPanel", false},
    };
    for (const auto& c : cases) {
        // Names the case in a failure message. A failed ASSERT ends the whole test, so the cases
        // after it would not run.
        SCOPED_TRACE(c.name);
        // Built inside the loop, so one game is gone before the next begins and no case sees the
        // store of another.
        e2e::Run run;
        const std::string panel = c.panel;
        ASSERT_EQ(run.Play(kIntoMission1 + c.commands +
                           "inspect Manager\n"
                           "inspect " +
                           panel +
                           "\n"
                           "inspect /HUDCanvas/LevelCompletePanel\n"
                           "inspect /HUDCanvas/Controls\n"
                           "prefs\n"
                           "tap PT07GamePlay.Replay\n"
                           "wait 1\n"
                           "inspect PT07GamePlay.levelStarted\n"
                           "inspect Manager\n"),
                  0)
            << run.Dump();
        // Manager is printed twice: at the end panel, then after the replay's fresh start.
        const auto manager = run.InspectedAll("Manager");
        // Index 0 is the lost game and index 1 the reloaded one. With a single reading the two
        // could not be told apart.
        ASSERT_EQ(manager.size(), 2u);
        EXPECT_TRUE(manager[0]["gameOver"].get<bool>());
        EXPECT_FALSE(manager[0]["levelComplete"].get<bool>());
        EXPECT_FALSE(manager[1]["gameOver"].get<bool>());
        auto p = run.Inspected(panel);
        EXPECT_TRUE(p["activeInHierarchy"].get<bool>());
        EXPECT_NEAR(p["localScale"][0].get<double>(), 1.0, 1e-3);
        EXPECT_FALSE(run.Inspected("/HUDCanvas/LevelCompletePanel")["activeSelf"].get<bool>());
        // Read before the replay: the controls are hidden behind the end panel, again by scale.
        EXPECT_EQ(run.Inspected("/HUDCanvas/Controls")["localScale"],
                  nlohmann::json::array({0.0, 0.0, 0.0}));
        // Compared with the flag in both directions, so a failure event logged for a time-over is
        // an error too.
        EXPECT_EQ(HasAnalytics(run, "GamePlay_Fail", "1"), c.failEvent);
        EXPECT_EQ(CountAnalytics(run, "GamePlay_Success"), 0);
        // Nothing is won: no coins, mission 2 stays closed.
        auto prefs = run.Inspected("prefs");
        EXPECT_EQ(prefs["LevelLock"], 1);
        // Passes when Coins was never written and when it is 0. Only a stored amount other than 0
        // fails.
        EXPECT_FALSE(prefs.contains("Coins") && prefs["Coins"] != 0) << prefs;
        EXPECT_TRUE(HasAnalytics(run, "GamePlay_Restart", "1"));
        EXPECT_EQ(SceneNames(run).back(), "GamePlay");
        // The replay loads the mission afresh but does not start it: the start button has to be
        // tapped again.
        EXPECT_EQ(run.Inspected("PT07GamePlay.levelStarted"), false);
    }
}

// Played in one run: a pause with two readings of the countdown 2 s apart, a resume with readings
// at 0.5 s and 1.3 s, then a second pause in which the car is destroyed.
TEST(MissionFlows, PauseFreezesTheCarTheCountdownAndTheOutcomesAndResumeBringsThemBack) {
    e2e::Run run;
    ASSERT_EQ(
        run.Play(kIntoMission1 + "tap PT07GamePlay.Pause\n"
                                 "wait 1.5\n"
                                 "inspect Manager\n"
                                 "inspect /Vehicles/Car1.Rigidbody.isKinematic\n"
                                 "inspect /HUDCanvas/PausePanel\n"
                                 "inspect Timer.time\n"
                                 "wait 2\n"
                                 "inspect Timer.time\n"
                                 "tap PT07GamePlay.Resume\n"
                                 "wait 0.5\n"
                                 "inspect /HUDCanvas/Controls\n"
                                 "wait 0.8\n"
                                 "inspect Manager\n"
                                 "inspect /HUDCanvas/Controls\n"
                                 "inspect /HUDCanvas/PausePanel\n"
                                 "inspect Timer.time\n"
                                 // Destroyed while paused: the failure is refused, no panel shows.
                                 "tap PT07GamePlay.Pause\n"
                                 "hurt 900\n"
                                 "wait 3.5\n"
                                 "inspect /HUDCanvas/GameOverPanel\n"),
        0)
        << run.Dump();
    EXPECT_TRUE(HasAnalytics(run, "GamePlay_Pause", "1"));
    const auto manager = run.InspectedAll("Manager");
    const auto controls = run.InspectedAll("/HUDCanvas/Controls");
    const auto pausePanel = run.InspectedAll("/HUDCanvas/PausePanel");
    const auto timer = run.InspectedAll("Timer.time");
    // Manager, the pause panel and the controls are each read twice and the countdown three times.
    // The sizes are checked first because the lines below index into these lists.
    ASSERT_EQ(manager.size(), 2u);
    ASSERT_EQ(timer.size(), 3u);
    ASSERT_EQ(pausePanel.size(), 2u);
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_TRUE(manager[0]["pause"].get<bool>());
    // The physics body is kinematic during the pause, so forces do not move the car.
    EXPECT_EQ(run.Inspected("/Vehicles/Car1.Rigidbody.isKinematic"), true);
    EXPECT_TRUE(pausePanel[0]["activeSelf"].get<bool>());
    EXPECT_NEAR(pausePanel[0]["localScale"][0].get<double>(), 1.0, 1e-3);
    // The countdown stands still while paused.
    EXPECT_EQ(timer[0], timer[1]);
    // Resume: the controls come back when the panel has shrunk (1 s), the panel goes at 1.1 s.
    EXPECT_EQ(controls[0]["localScale"], nlohmann::json::array({0.0, 0.0, 0.0}));
    EXPECT_FALSE(manager[1]["pause"].get<bool>());
    EXPECT_EQ(controls[1]["localScale"], nlohmann::json::array({1.0, 1.0, 1.0}));
    EXPECT_FALSE(pausePanel[1]["activeSelf"].get<bool>());
    // The third reading comes 1.3 s after the resume, so the countdown must have gone on from
    // where it stood.
    EXPECT_LT(timer[2].get<double>(), timer[1].get<double>());
    // The 3.5 s waited after the damage is longer than the 3.2 s in which the same damage brings
    // up this panel in the test of the lost missions, so a panel that was merely late would show.
    EXPECT_FALSE(run.Inspected("/HUDCanvas/GameOverPanel")["activeSelf"].get<bool>());
    EXPECT_EQ(CountAnalytics(run, "GamePlay_Fail"), 0);
}

// Mission 4 driven along its route as a player would: north past the fight, right at the
// crossing, right again into the park. The waits are tuned to this city; when the city or the
// car's tuning changes, re-time them (the checkpoint count below tells how far the car got).
TEST(MissionFlows, Mission4IsWonByDrivingItsRouteToTheParkingSpot) {
    // The throttle is held from start to end and only the steering changes. The checkpoint is read
    // after 12.5 + 1.2 + 2.4 + 0.6 + 2.2 = 18.9 s of driving, and the parking 4 s later.
    e2e::Run run;
    // (12.4 to 12.6 s to the first turn: the traffic no longer shoves the car off at the start.)
    ASSERT_EQ(run.Play(IntoMission(4) + "axis Vertical 1\n"
                                        "wait 12.5\n"
                                        "axis Horizontal 1\n"
                                        "wait 1.2\n"
                                        "axis Horizontal 0\n"
                                        "wait 2.4\n"
                                        "axis Horizontal 1\n"
                                        "wait 0.6\n"
                                        "axis Horizontal 0\n"
                                        "wait 2.2\n"
                                        "inspect CheckpointController.CheckpointId\n"
                                        "wait 4\n"
                                        "inspect ParkingBar\n"
                                        "inspect Manager\n"
                                        "inspect /Vehicles/Car1.Rigidbody.isKinematic\n"
                                        "inspect /RoadCameraRig\n"
                                        "inspect /Vehicles/Car1/RotateCam\n"
                                        "inspect /HUDCanvas/LevelCompletePanel\n"
                                        "wait 8\n"
                                        "inspect /HUDCanvas/LevelCompletePanel\n"
                                        "pref get LevelLock\n"),
              0)
        << run.Dump();
    // Checked first, since a car that missed a turn fails everything below as well, and this tells
    // a steering problem from a fault in the parking.
    EXPECT_EQ(run.Inspected("CheckpointController.CheckpointId"), 5) << "the car left the route";
    auto bar = run.Inspected("ParkingBar");
    EXPECT_EQ(bar["fill"], 1.0);
    EXPECT_TRUE(bar["once"].get<bool>());
    EXPECT_TRUE(run.Inspected("Manager")["levelComplete"].get<bool>());
    // The throttle is still at 1 here, so it is the kinematic body that holds the parked car in
    // place.
    EXPECT_EQ(run.Inspected("/Vehicles/Car1.Rigidbody.isKinematic"), true);
    // The view has passed from the road camera to the one on the car: one is off and the other on.
    EXPECT_FALSE(run.Inspected("/RoadCameraRig")["activeSelf"].get<bool>());
    EXPECT_TRUE(run.Inspected("/Vehicles/Car1/RotateCam")["activeSelf"].get<bool>());
    // The won panel waits for the 6 seconds of the finish camera, then pops in.
    const auto panel = run.InspectedAll("/HUDCanvas/LevelCompletePanel");
    // The first reading falls within the finish camera's run and the second 8 s later, which
    // covers what is left of the 6 s. If the drive is re-timed, the first must stay inside that
    // window.
    ASSERT_EQ(panel.size(), 2u);
    EXPECT_FALSE(panel[0]["activeSelf"].get<bool>());
    EXPECT_TRUE(panel[1]["activeSelf"].get<bool>());
    EXPECT_TRUE(HasAnalytics(run, "GamePlay_Success", "4"));
    EXPECT_EQ(run.Inspected("pref get LevelLock"), 5);
}

TEST(MissionFlows, Mission6IsWonAtItsFinishZoneAfterTheFinishCamera) {
    e2e::Run run;
    ASSERT_EQ(run.Play(IntoMission(6) + "goto Finish\n"
                                        "wait 1\n"
                                        "inspect Manager\n"
                                        "inspect /Vehicles/Car1/RotateCam\n"
                                        "inspect /HUDCanvas/Controls\n"
                                        "wait 4.5\n"
                                        "pref get LevelLock\n"
                                        "wait 3.5\n"
                                        "inspect /HUDCanvas/LevelCompletePanel\n"
                                        "prefs\n"),
              0)
        << run.Dump();
    EXPECT_TRUE(run.Logged("completed"));
    // The mission counts as complete at once, about 1 s after the zone is reached, while the
    // reward and the panel still wait.
    EXPECT_TRUE(run.Inspected("Manager")["levelComplete"].get<bool>());
    EXPECT_TRUE(run.Inspected("/Vehicles/Car1/RotateCam")["activeSelf"].get<bool>());
    EXPECT_EQ(run.Inspected("/HUDCanvas/Controls")["localScale"],
              nlohmann::json::array({0.0, 0.0, 0.0}));
    EXPECT_EQ(run.Inspected("pref get LevelLock"), 6);  // not yet: the finish camera runs 6 s
    EXPECT_TRUE(run.Inspected("/HUDCanvas/LevelCompletePanel")["activeSelf"].get<bool>());
    // Read with "prefs" at about 9 s, apart from the "pref get LevelLock" at about 5.5 s, so the
    // early and the late value can both be looked up: 6, then 7.
    EXPECT_EQ(run.Inspected("prefs")["LevelLock"], 7);
    EXPECT_TRUE(HasAnalytics(run, "GamePlay_Success", "6"));
}

}  // namespace
}  // namespace skyshift::e2e
