#include <gtest/gtest.h>

#include "combat/DamageManager.h"
#include "gameplay/CollisionScript.h"
#include "gameplay/TriggerScene.h"
#include "platform/services/Services.h"

namespace skyshift {
namespace {

class CollisionScriptTest : public testing::TriggerScene {
protected:
    void SetUp() override {
        Load(6);
        StartMission();
        script = &bike().AddComponent<CollisionScript>();
        Create("Lake").SetTag("Water");
        Create("Goal").SetTag("Finish");
        Create("Kerb");
    }
    void Touch(const char* zone) { script->OnTriggerEnter(*rt().Find(zone)); }
    int events(const char* name) {
        int n = 0;
        for (auto& e : AnalyticsSink::Of(rt()).events()) n += e.event == name;
        return n;
    }
    CollisionScript* script = nullptr;
    log::Capture logs;
};

TEST_F(CollisionScriptTest, WaterLosesTheMission) {
    Touch("Lake");
    EXPECT_TRUE(manager().gameOver);
    EXPECT_TRUE(failedPanelShown());
    EXPECT_EQ(events("GamePlay_Fail"), 1);
}

TEST_F(CollisionScriptTest, WaterAndFinishAreIgnoredWhilePausedWonOrLost) {
    // (what settles the mission first)
    const char* cases[] = {"paused", "won", "lost"};
    for (const char* settled : cases) {
        SCOPED_TRACE(settled);
        Load(6);
        StartMission();
        script = &bike().AddComponent<CollisionScript>();
        if (settled == std::string("paused")) gp().Pause();
        if (settled == std::string("won")) manager().levelComplete = true;
        if (settled == std::string("lost")) manager().gameOver = true;
        const bool wasOver = manager().gameOver;
        const int fails = events("GamePlay_Fail");
        logs.Clear();
        Create("Lake").SetTag("Water");
        Create("Goal").SetTag("Finish");
        Touch("Lake");
        Touch("Goal");
        Advance(7.0);
        EXPECT_EQ(manager().gameOver, wasOver);
        EXPECT_FALSE(failedPanelShown());
        EXPECT_FALSE(wonPanelShown());
        EXPECT_FALSE(Find("/Bike/RotateCam").activeSelf());
        EXPECT_EQ(events("GamePlay_Fail"), fails);
        EXPECT_FALSE(logs.Contains("completed"));
        EXPECT_TRUE(gp().heldOutcomes().empty());  // nothing waits for the resume either
    }
}

TEST_F(CollisionScriptTest, FinishRunsTheFinishCameraForSixSecondsThenWins) {
    Touch("Goal");
    EXPECT_TRUE(logs.Contains("completed"));
    EXPECT_TRUE(manager().levelComplete);
    EXPECT_TRUE(Find("/Bike/RotateCam").activeSelf());
    EXPECT_TRUE(controlsHidden());
    // Unlike a parking win, the vehicle is not frozen and the road camera stays.
    EXPECT_FALSE(kinematic());
    EXPECT_TRUE(Find("/MainCam").activeSelf());
    Advance(3.0);
    Touch("Lake");  // water during the finish sequence does nothing
    Touch("Goal");  // nor does a second finish
    EXPECT_FALSE(manager().gameOver);
    Advance(2.9);
    EXPECT_FALSE(wonPanelShown());
    Advance(0.2);
    EXPECT_TRUE(wonPanelShown());
    Advance(7.0);
    EXPECT_EQ(events("GamePlay_Success"), 1);
    EXPECT_EQ(logs.Count("completed"), 1);
}

// Once the finish is reached the win is the mission's: the car destroyed during the finish
// sequence neither loses the mission nor takes the pending completion with it.
TEST_F(CollisionScriptTest, ACarDestroyedAfterTheFinishStillWins) {
    Touch("Goal");
    Advance(2.0);
    bike().GetComponent<DamageManager>()->ApplyDamage(5000, nullptr);
    Step();
    ASSERT_EQ(rt().activeScene().FindPath("/Bike"), nullptr);
    Advance(4.1);
    EXPECT_FALSE(manager().gameOver);
    EXPECT_EQ(events("GamePlay_Fail"), 0);
    EXPECT_EQ(events("GamePlay_Success"), 1);
    EXPECT_TRUE(wonPanelShown());
    EXPECT_EQ(Prefs::GetInt(keys::LevelLock), 7);  // mission 6 was the highest open one
}

TEST_F(CollisionScriptTest, OtherContactsDoNothing) {
    Touch("Kerb");
    Advance(7.0);
    EXPECT_FALSE(manager().gameOver);
    EXPECT_FALSE(manager().levelComplete);
}

}  // namespace
}  // namespace skyshift
