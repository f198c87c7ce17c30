// A mission played headless: take off, fly from the on-screen controls, fire both weapons and
// watch the kill counter, the coins and the completion follow the kills.
#include <gtest/gtest.h>

#include "CombatScene.h"
#include "platform/input/Input.h"
#include "platform/kits/FlightModel.h"
#include "platform/kits/Launcher.h"
#include "platform/services/Services.h"
#include "platform/ui/UISystem.h"

namespace skyshift {
namespace {

// Two enemies ahead of the take-off point: one in the left gun's line, one in the right's.
constexpr const char* kEnemies = R"(
  {"name":"Left","tag":"Enemy","position":[-1,7,60],"components":[{"type":"BoxCollider","size":[1.5,3,3]},
     {"type":"DamageManager","HP":10},{"type":"EnemyDead"}]},
  {"name":"Right","tag":"Enemy","position":[1,7,90],"components":[{"type":"BoxCollider","size":[1.5,3,3]},
     {"type":"DamageManager","HP":10},{"type":"EnemyDead"}]})";

class FlightCombatTest : public combat_testing::CombatScene {};

TEST_F(FlightCombatTest, TakeOffFlyShootBothWeaponsAndWin) {
    Prefs::SetInt(keys::Coins, 40);
    Load({.level = 1, .extra = kEnemies});  // two kills to win
    ASSERT_TRUE(UISystem::Of(rt()).Press("PT07GamePlay.ChangeMode"));
    Step();
    ASSERT_TRUE(manager().isFly);
    Object& jet = Find("/FlyBike");
    ASSERT_EQ(gp().mainPlayer.get(), &jet);
    EXPECT_EQ(jet.transform().position(), Vec3(0, 7, 0));

    InputState& in = InputState::Of(rt());
    in.SetButton("Forward", true);
    Advance(0.5);
    EXPECT_GT(jet.transform().position().z, 5.f);
    EXPECT_EQ(Get<FlightModel>("/FlyBike").cruiseSpeed, 15.f);

    in.PressButton("Fire1");  // weapon 1: the right gun
    Advance(1.0);
    EXPECT_EQ(rt().activeScene().FindPath("/Right"), nullptr);
    EXPECT_NE(rt().activeScene().FindPath("/Left"), nullptr);
    EXPECT_EQ(killText(), "1");
    EXPECT_EQ(coins(), 70);
    EXPECT_FALSE(manager().levelComplete);

    in.PressButton("Fire2");  // weapon 0: the left gun
    Advance(1.0);
    EXPECT_EQ(rt().activeScene().FindPath("/Left"), nullptr);
    EXPECT_EQ(Get<Launcher>("/FlyBike/Gun0").shots, 1);
    EXPECT_EQ(Get<Launcher>("/FlyBike/Gun1").shots, 1);
    EXPECT_EQ(manager().enemyKilled, 2);
    EXPECT_EQ(killText(), "2");
    EXPECT_EQ(coins(), 100);
    EXPECT_TRUE(manager().levelComplete);
    int success = 0;
    for (auto& e : AnalyticsSink::Of(rt()).events()) success += e.event == "GamePlay_Success";
    EXPECT_EQ(success, 1);
    Advance(3.5);
    EXPECT_TRUE(Find("/UI/Won").activeSelf());
}

}  // namespace
}  // namespace skyshift
