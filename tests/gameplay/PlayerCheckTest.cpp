/*
 * Checks that a trigger zone turns the homing of the bike's launcher on while the player's vehicle
 * is inside and off once it leaves. The zone is the only child of mission 8's group, and the
 * mission is already running when a test body begins. Two tests call the trigger handlers
 * directly, and the last one lets the physics step raise them.
 */
#include <gtest/gtest.h>

#include "gameplay/PlayerCheck.h"
#include "gameplay/TriggerScene.h"
#include "platform/kits/Launcher.h"
#include "platform/physics/Collider.h"

namespace skyshift {
namespace {

class PlayerCheckTest : public testing::TriggerScene {
protected:
    void SetUp() override {
        Load(8, {{8, R"({"name":"Zone","components":[{"type":"PlayerCheck"}]})"}});
        StartMission();
        zone = &Get<PlayerCheck>("/Levels/L8/Zone");
    }
    bool homing() { return Get<Launcher>("/Bike/Gun").homing; }
    PlayerCheck* zone = nullptr;
};

TEST_F(PlayerCheckTest, HomingIsOnWhileThePlayerStaysAndOffWhenItLeaves) {
    Object& enemy = Create("Enemy");
    enemy.SetTag("Enemy");
    zone->OnTriggerStay(enemy);
    EXPECT_FALSE(homing());
    zone->OnTriggerStay(bike());
    EXPECT_TRUE(homing());
    zone->OnTriggerExit(enemy);
    EXPECT_TRUE(homing());
    zone->OnTriggerExit(bike());
    EXPECT_FALSE(homing());
}

TEST_F(PlayerCheckTest, WithoutAPlayerVehicleNothingHappens) {
    log::Capture logs;
    // With no player vehicle registered, even the bike's own stay must change nothing and log
    // nothing.
    gp().mainPlayer.reset();
    zone->OnTriggerStay(bike());
    EXPECT_FALSE(homing());
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(PlayerCheckTest, ThroughThePhysicsStepAsThePlayerDrivesInAndOut) {
    // The box is centred on the origin and reaches 5 units each way, so x = 0 is inside and x =
    // 100 far outside.
    Find("/Levels/L8/Zone").AddComponent<BoxCollider>().isTrigger = true;
    Find("/Levels/L8/Zone").GetComponent<BoxCollider>()->size = {10, 10, 10};
    bike().AddComponent<SphereCollider>();
    Get<Rigidbody>("/Bike").isKinematic = true;
    bike().transform().SetPosition({0, 0, 0});
    Step(3, 0.02);
    EXPECT_TRUE(homing());
    bike().transform().SetPosition({100, 0, 0});
    Step(3, 0.02);
    EXPECT_FALSE(homing());
}

}  // namespace
}  // namespace skyshift
