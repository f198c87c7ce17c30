// Simple targets: damage floats up and goes to the log; a block takes a random tap damage.
#include <gtest/gtest.h>

#include <set>

#include "combat/Block.h"
#include "combat/Enemy.h"
#include "platform/input/Input.h"
#include "platform/kits/DamagePopups.h"
#include "support/Fixture.h"

namespace skyshift {
namespace {

class BlockTest : public sky::testing::Headless {};

TEST_F(BlockTest, DamageIsShownLoggedAndDeathOnlyLogged) {
    LoadJson(
        R"({"objects":[{"name":"Dummy","position":[1,2,3],"components":[{"type":"Enemy","health":10}]}]})");
    Step();
    EXPECT_TRUE(DamagePopups::initialized(rt()));
    auto& dummy = Get<Enemy>("/Dummy");
    log::Capture logs;
    dummy.TakeDamage(4);
    EXPECT_TRUE(logs.Contains("Dummy was dealt 4 damage"));
    EXPECT_EQ(dummy.health, 6);
    EXPECT_FALSE(logs.Contains("has died."));
    auto& popups = DamagePopups::Initialize(rt());
    ASSERT_EQ(popups.popups().size(), 1u);
    EXPECT_EQ(popups.popups()[0].text, "4");
    EXPECT_EQ(popups.popups()[0].position, Vec3(1, 2, 3));

    dummy.TakeDamage(6);
    EXPECT_EQ(logs.Count("Dummy has died."), 1);
    dummy.TakeDamage(1);  // dying removes nothing: it dies again
    EXPECT_EQ(logs.Count("Dummy has died."), 2);
    EXPECT_EQ(dummy.health, -1);
    Step();
    EXPECT_NO_THROW(Find("/Dummy"));
}

TEST_F(BlockTest, ATapOnTheBlockDealsZeroToNinetyNine) {
    // The camera looks along +z at the block; the screen centre is on it, the corner is not.
    LoadJson(R"({"objects":[{"name":"Cam","components":[{"type":"Camera"}]},
        {"name":"Block","position":[0,0,20],"components":[{"type":"BoxCollider","size":[4,4,4]},
           {"type":"Block","health":1000000}]}]})");
    Step();
    auto& block = Get<Block>("/Block");
    auto& in = InputState::Of(rt());
    log::Capture logs;
    in.SetPointer({10, 10}, true);  // a tap beside it
    Step();
    in.SetPointer({10, 10}, false);
    Step();
    EXPECT_EQ(block.health, 1000000);

    int before = block.health;
    std::set<int> dealt;
    for (int tap = 0; tap < 600; ++tap) {
        in.SetPointer({960, 540}, true);
        Step();
        in.SetPointer({960, 540}, false);
        Step();
        dealt.insert(before - block.health);
        before = block.health;
    }
    EXPECT_EQ(*dealt.begin(), 0);
    EXPECT_EQ(*dealt.rbegin(), 99);
    EXPECT_EQ(logs.Count("Block was dealt"), 600);
}

}  // namespace
}  // namespace skyshift
