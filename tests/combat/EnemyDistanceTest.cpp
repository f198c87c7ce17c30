// The range gate of enemy weapons.
#include <gtest/gtest.h>

#include "CombatScene.h"
#include "combat/EnemyDistance.h"
#include "platform/kits/Launcher.h"

namespace skyshift {
namespace {

class EnemyDistanceTest : public combat_testing::CombatScene {};

TEST_F(EnemyDistanceTest, TheLauncherWorksOnlyCloserThanFifty) {
    Load({.extra = R"({"name":"Gunner","tag":"Enemy","components":[{"type":"EnemyDistance"}],
                        "children":[{"name":"Turret","children":[{"name":"Gun","components":[{"type":"Launcher"}]}]}]})"});
    auto& gate = Get<EnemyDistance>("/Gunner");
    auto& gun = Get<Launcher>("/Gunner/Turret/Gun");
    // The launcher sits two levels below the gate, so the search has to go deeper than direct
    // children.
    ASSERT_EQ(gate.wp.get(), &gun);
    const Vec3 player = Find("/Bike").transform().position();
    // The distances alternate between near and far, so the gate must switch the gun back on as
    // well as off. Exactly 50 counts as too far.
    for (float d : {49.99f, 50.f, 10.f, 50.01f, 0.f, 200.f}) {
        SCOPED_TRACE(d);
        Find("/Gunner").transform().SetPosition(player + Vec3(d, 0, 0));
        Step();
        EXPECT_NEAR(gate.dist, d, 1e-3f);
        EXPECT_EQ(gun.enabled(), d < 50.f);
    }

    // Without a player the last distance holds.
    gp().mainPlayer = nullptr;
    // Moved onto the bike's position: a fresh measurement would give 0 and enable the gun, so 200
    // shows that the old value was kept.
    Find("/Gunner").transform().SetPosition(player);
    Step();
    EXPECT_NEAR(gate.dist, 200.f, 1e-3f);
    EXPECT_FALSE(gun.enabled());
}

TEST_F(EnemyDistanceTest, WithoutALauncherThereIsNothingToGate) {
    log::Capture logs;
    Load({.extra = R"({"name":"Unarmed","tag":"Enemy","components":[{"type":"EnemyDistance"}]})"});
    Step(5);
    // Five further frames add no second message.
    EXPECT_EQ(logs.Count("no Launcher"), 1);
}

}  // namespace
}  // namespace skyshift
