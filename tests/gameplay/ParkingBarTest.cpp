/*
 * Fills parking bars in a running mission and checks what a full bar sets off, which depends on
 * the mission and on how many tasks are already counted. LoadParking builds a group with an active
 * bar and an inactive second one and starts the mission. Complete then steps frames until the
 * controller's taskCounter goes up. Every full bar freezes the vehicle and counts a task; fading,
 * hiding the vehicle, emptying the bar or winning come on top of that in missions 1 to 5.
 */
#include <gtest/gtest.h>

#include "gameplay/ParkingBar.h"
#include "gameplay/TriggerScene.h"
#include "platform/services/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

namespace skyshift {
namespace {

// A bar with its fill graphic under a frame; the second one waits inactive.
std::string Bars(int level) {
    const std::string g = "/Levels/L" + std::to_string(level);
    // The bar finds its fill graphic by the full path in "inner", so that path has to match the
    // nested children built here. A speed of 0.5 fills a bar in two seconds.
    auto bar = [&](const std::string& name, bool active) {
        return R"({"name":")" + name + R"(","active":)" + (active ? "true" : "false") +
               R"(,"components":[{"type":"Image"},{"type":"ParkingBar","speed":0.5,"inner":")" + g +
               "/" + name +
               R"(/Frame/Fill"}],"children":[{"name":"Frame","children":[{"name":"Fill","components":[{"type":"Image"}]}]}]})";
    };
    return bar("Bar", true) + "," + bar("Bar2", false);
}

class ParkingBarTest : public testing::TriggerScene {
protected:
    // The group path must be set before bar() or innerX() is used, as both build their lookups
    // from it.
    void LoadParking(int level) {
        Load(level, {{level, Bars(level)}});
        group = "/Levels/L" + std::to_string(level);
        StartMission();
    }
    ParkingBar& bar(const char* name = "Bar") { return Get<ParkingBar>(group + "/" + name); }
    float innerX(const char* name = "Bar") {
        return Find(group + "/" + name + "/Frame/Fill").transform().localScale().x;
    }
    // Steps until a bar's task is counted; returns the seconds it took.
    double Complete() {
        const int before = gp().taskCounter;
        double t = 0;
        // The ten-second limit ends the loop if no task is ever counted, so the checks that follow
        // fail and the test does not hang.
        while (gp().taskCounter == before && t < 10) {
            Step();
            t += kFrame;
        }
        return t;
    }
    int successes() {
        // Each comparison adds 0 or 1. Callers that load several missions compare with an earlier
        // count.
        int n = 0;
        for (auto& e : AnalyticsSink::Of(rt()).events()) n += e.event == "GamePlay_Success";
        return n;
    }
    std::string group;
};

TEST_F(ParkingBarTest, FullAfterOneOverSpeedSecondsAndCountedOnTheNextFrame) {
    LoadParking(6);
    EXPECT_EQ(bar().fill, 0.5f / 60.f);  // started filling on the mission's first frame
    while (bar().fill < 1.f) Step();
    // 1 / 0.5 gives 2 s, or 120 frames at 60 per second. The tolerance of two and a half frames
    // leaves room for rounding in the summed fill.
    EXPECT_NEAR(Time::time(), 2.0, 2.5 * kFrame);
    EXPECT_EQ(gp().taskCounter, 0);
    EXPECT_FALSE(kinematic());
    // The bar was full at the end of the last frame but nothing was counted yet; this next frame
    // counts it and freezes the vehicle.
    Step();
    EXPECT_EQ(gp().taskCounter, 1);
    EXPECT_TRUE(kinematic());
    EXPECT_EQ(bar().fill, 1.f);
    EXPECT_EQ(innerX(), 1.f);
}

TEST_F(ParkingBarTest, MissionOneFadesThenHidesTheVehicleThenEmptiesAtOnceThenOnlyCounts) {
    LoadParking(1);
    Complete();
    EXPECT_TRUE(kinematic());
    // Ten frames are a sixth of a second: the fade has begun, but the vehicle is still shown and
    // the bar still full.
    Step(10);
    EXPECT_GT(Get<CanvasGroup>("/UI/Fade").alpha, 0.f);  // the screen fades
    EXPECT_TRUE(bike().activeSelf());
    EXPECT_EQ(innerX(), 1.f);
    Advance(1.0);
    EXPECT_EQ(innerX(), 0.f);
    EXPECT_FALSE(bike().activeSelf());

    // The scene brings the vehicle back for the second task.
    bike().SetActive(true);
    // Released by hand, so the kinematic check after the second task shows a new freeze and not
    // the first one.
    Get<Rigidbody>("/Bike").isKinematic = false;
    Find(group + "/Bar2").SetActive(true);
    Complete();
    EXPECT_EQ(gp().taskCounter, 2);
    EXPECT_EQ(innerX("Bar2"), 0.f);  // emptied at once
    EXPECT_TRUE(kinematic());
    // Longer than the first task needed to hide the vehicle, so a second hiding would have shown
    // by now.
    Advance(1.5);
    EXPECT_TRUE(bike().activeSelf());

    // A third bar only counts.
    Find(group + "/Bar2").SetActive(false);
    Find(group + "/Bar2").SetActive(true);
    EXPECT_EQ(innerX("Bar2"), 0.f);  // activation resets the bar
    EXPECT_FALSE(bar("Bar2").once);
    Complete();
    EXPECT_EQ(gp().taskCounter, 3);
    Advance(1.5);
    // Unlike the first two, the third bar stays full.
    EXPECT_EQ(innerX("Bar2"), 1.f);
    EXPECT_FALSE(manager().levelComplete);
}

TEST_F(ParkingBarTest, MissionTwoHidesTheVehicleAfterTheFirstTaskOnly) {
    LoadParking(2);
    Complete();
    Advance(1.2);
    EXPECT_FALSE(bike().activeSelf());
    EXPECT_EQ(innerX(), 0.f);
    bike().SetActive(true);
    Find(group + "/Bar2").SetActive(true);
    Complete();
    Advance(1.5);
    EXPECT_EQ(gp().taskCounter, 2);
    // The second bar stays full here, whereas in mission 1 it is emptied.
    EXPECT_EQ(innerX("Bar2"), 1.f);
    EXPECT_TRUE(bike().activeSelf());
    EXPECT_FALSE(manager().levelComplete);
}

TEST_F(ParkingBarTest, MissionsThreeToFiveWinWhateverTheKillCountAfterSixSeconds) {
    for (int level : {3, 4, 5}) {
        SCOPED_TRACE(level);
        LoadParking(level);
        // All three missions run in one test and events may add up, so the win is measured as a
        // difference.
        const int before = successes();
        Complete();
        EXPECT_TRUE(manager().levelComplete);
        EXPECT_EQ(manager().enemyKilled, 0);
        EXPECT_TRUE(kinematic());
        EXPECT_FALSE(Find("/MainCam").activeSelf());
        EXPECT_TRUE(Find("/Bike/RotateCam").activeSelf());
        EXPECT_TRUE(controlsHidden());
        // Both graphics of the finished bar are switched off while the rotating camera shows the
        // vehicle.
        EXPECT_FALSE(Get<Image>(group + "/Bar").enabled());
        EXPECT_FALSE(Get<Image>(group + "/Bar/Frame/Fill").enabled());
        EXPECT_FALSE(gp().pausePanel->activeSelf());
        gp().Pause();  // the winning sequence blocks pausing
        EXPECT_FALSE(manager().pause);
        // 5.9 s and then 6.1 s enclose the six-second delay before the won panel.
        Advance(5.9);
        EXPECT_FALSE(wonPanelShown());
        Advance(0.2);
        EXPECT_TRUE(wonPanelShown());
        EXPECT_EQ(successes(), before + 1);

        // A second full bar freezes and counts, nothing more.
        Get<Rigidbody>("/Bike").isKinematic = false;
        Find(group + "/Bar2").SetActive(true);
        Complete();
        EXPECT_EQ(gp().taskCounter, 2);
        EXPECT_TRUE(kinematic());
        // Waits past another six seconds, so a second winning sequence would have logged its event
        // by now.
        Advance(6.5);
        EXPECT_EQ(successes(), before + 1);
        EXPECT_TRUE(Get<Image>(group + "/Bar2").enabled());
    }
}

TEST_F(ParkingBarTest, MissionsSixToTenOnlyFreezeAndCount) {
    for (int level = 6; level <= 10; ++level) {
        SCOPED_TRACE(level);
        LoadParking(level);
        Complete();
        // Seven seconds outlast the six-second win delay of missions 3 to 5, so a win started by
        // mistake would be seen.
        Advance(7.0);
        EXPECT_EQ(gp().taskCounter, 1);
        EXPECT_TRUE(kinematic());
        EXPECT_FALSE(manager().levelComplete);
        EXPECT_TRUE(Find("/MainCam").activeSelf());
        EXPECT_FALSE(Find("/Bike/RotateCam").activeSelf());
        EXPECT_TRUE(bike().activeSelf());
        EXPECT_EQ(innerX(), 1.f);
        EXPECT_EQ(Get<CanvasGroup>("/UI/Fade").alpha, 0.f);
        EXPECT_FALSE(wonPanelShown());
    }
}

}  // namespace
}  // namespace skyshift
