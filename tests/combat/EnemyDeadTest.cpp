// Kills by the player: counted, shown, paid and checked against the mission's target, through
// the enemy's death hook and through a kill-counting wreck.
#include <gtest/gtest.h>

#include "CombatScene.h"
#include "combat/AddForceDead.h"
#include "combat/DamageManager.h"
#include "combat/EnemyDead.h"
#include "platform/core/PrefabLibrary.h"
#include "platform/kits/Launcher.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/Services.h"

namespace skyshift {
namespace {

// Three enemies of 10 hit points: two die into a plain wreck, one into a kill-counting wreck.
constexpr const char* kEnemies = R"(
  {"name":"Enemy1","tag":"Enemy","position":[0,0,50],"components":[{"type":"DamageManager","HP":10},{"type":"EnemyDead"}]},
  {"name":"Enemy2","tag":"Enemy","position":[0,0,60],"components":[{"type":"DamageManager","HP":10},{"type":"EnemyDead"}]},
  {"name":"Enemy3","tag":"Enemy","position":[0,0,70],"components":[{"type":"DamageManager","HP":10},{"type":"EnemyDead"}]},
  {"name":"Tank","tag":"Enemy","position":[0,0,80],"components":[{"type":"DamageManager","HP":10,"Effect":"prefab:Wreck"}]},
  {"name":"Ally","tag":"Enemy"})";

class EnemyDeadTest : public combat_testing::CombatScene {
protected:
    // The prefab must be registered before a scene is loaded, because the Tank's Effect refers to
    // it as prefab:Wreck. The body has no gravity, so nothing pulls against the wreck's upward
    // push.
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(rt().prefabs().AddText(
            "Wreck",
            R"({"name":"Wreck","components":[{"type":"Rigidbody","useGravity":false},{"type":"AddForceDead"}]})",
            &err))
            << err;
    }
    // Ten damage is the full health of the enemies in kEnemies, so one call kills. The killer is
    // handed on to the death hook, which decides whether the kill counts.
    void Kill(const char* enemy, Object* killer) {
        Get<DamageManager>(std::string("/") + enemy).ApplyDamage(10, killer);
    }
    int successEvents() {
        int n = 0;
        // The comparison adds 1 or 0, so n is the number of matching events.
        for (auto& e : AnalyticsSink::Of(rt()).events()) n += e.event == "GamePlay_Success";
        return n;
    }
};

TEST_F(EnemyDeadTest, APlayerKillCountsShowsPaysThirtyAndCompletesOnlyAtTheTarget) {
    Prefs::SetInt(keys::Coins, 100);
    Load({.level = 1, .extra = kEnemies});  // mission 1: two kills
    ASSERT_EQ(manager().totalEnemy, 2);

    // There is no Step before the checks: the death hook counts, shows and pays inside
    // ApplyDamage. The balance goes from 100 to 130.
    Kill("Enemy1", &Find("/Bike"));
    EXPECT_EQ(manager().enemyKilled, 1);
    EXPECT_EQ(killText(), "1");
    EXPECT_EQ(popups(), 1);
    EXPECT_EQ(coins(), 130);
    EXPECT_FALSE(manager().levelComplete);

    Kill("Enemy2", &Find("/Bike"));
    EXPECT_EQ(manager().enemyKilled, 2);
    EXPECT_EQ(killText(), "2");
    EXPECT_EQ(popups(), 2);
    EXPECT_EQ(coins(), 160);
    EXPECT_TRUE(manager().levelComplete);
    // The second kill meets the target of 2 and sends the success event, well before any further
    // frame.
    EXPECT_EQ(successEvents(), 1);

    // A kill past the target counts and pays but completes nothing again.
    Kill("Enemy3", &Find("/Bike"));
    EXPECT_EQ(manager().enemyKilled, 3);
    EXPECT_EQ(coins(), 190);
    EXPECT_EQ(successEvents(), 1);
}

TEST_F(EnemyDeadTest, KillsByAnythingButThePlayerCountNothing) {
    Load({.level = 1, .extra = kEnemies});
    Object& ally = Find("/Ally");
    Kill("Enemy1", &ally);    // friendly fire
    Kill("Enemy2", nullptr);  // a shooter that no longer exists
    // This is the same bike that earns coins in the test above with only its tag changed, so the
    // tag at the moment of the kill is what decides.
    Find("/Bike").SetTag("Untagged");
    Kill("Enemy3", &Find("/Bike"));  // a player already dead
    EXPECT_EQ(manager().enemyKilled, 0);
    EXPECT_EQ(killText(), "0");
    EXPECT_EQ(popups(), 0);
    EXPECT_EQ(coins(), 0);
    Step();
    EXPECT_EQ(rt().activeScene().FindPath("/Enemy1"), nullptr) << "the enemy still dies";
}

TEST_F(EnemyDeadTest, AMissingPopupCanvasStopsTheKillAfterTheCountAndItsText) {
    Load({.level = 1, .extra = kEnemies, .hudCanvas = false});
    log::Capture logs;
    // The hook works in the order count, text, popup, coins. The failed canvas lookup therefore
    // leaves the first two done and the 30 coins unpaid, and the vehicle's own death carries on.
    Kill("Enemy1", &Find("/Bike"));
    EXPECT_EQ(manager().enemyKilled, 1);
    EXPECT_EQ(killText(), "1");
    EXPECT_EQ(coins(), 0) << "coins come after the popup";
    EXPECT_TRUE(logs.Contains("HUDCanvas"));
    Step();
    EXPECT_EQ(rt().activeScene().FindPath("/Enemy1"), nullptr) << "the enemy still dies";
}

TEST_F(EnemyDeadTest, AKillCountingWreckCountsPaysFiftyWithTwoPopupsAndDropsTheLockOn) {
    Prefs::SetInt(keys::Coins, 5);
    Load({.level = 1, .extra = kEnemies});
    // Checked first, so that homing being off at the end is known to be the wreck's doing.
    ASSERT_TRUE(Get<Launcher>("/Bike/Gun").homing);
    // The Tank has no EnemyDead, so the kill itself counts nothing. The count, the two popups and
    // the 50 coins come when the wreck starts in the next Step: 5 + 50 = 55.
    Kill("Tank", &Find("/Bike"));
    Step();  // the wreck starts
    EXPECT_EQ(manager().enemyKilled, 1);
    EXPECT_EQ(killText(), "1");
    EXPECT_EQ(popups(), 2);
    EXPECT_EQ(coins(), 55);
    EXPECT_FALSE(Get<Launcher>("/Bike/Gun").homing);
    // One kill against a target of two.
    EXPECT_FALSE(manager().levelComplete);

    Step(3);  // thrown upward by its 60000 push on a body of mass 1
    Object* wreck = nullptr;
    for (auto& root : rt().activeScene().roots())
        if (root->GetComponent<AddForceDead>()) wreck = root.get();
    ASSERT_NE(wreck, nullptr);
    EXPECT_GT(wreck->GetComponent<Rigidbody>()->velocity().y, 100.f);
    EXPECT_EQ(manager().enemyKilled, 1) << "a wreck counts once, when it starts";
}

TEST_F(EnemyDeadTest, AMissingPopupCanvasStopsTheWreckAfterItsCount) {
    Load({.level = 1, .extra = kEnemies, .hudCanvas = false});
    Kill("Tank", &Find("/Bike"));
    Step();
    EXPECT_EQ(manager().enemyKilled, 1);
    // The wreck's order differs from the hook's: it counts, then makes the popups, and only then
    // writes the text, pays and drops the lock-on. A failure at the popups leaves the count at 1
    // and the text at 0.
    EXPECT_EQ(killText(), "0") << "the counter text comes after the popups";
    EXPECT_EQ(coins(), 0);
    EXPECT_TRUE(Get<Launcher>("/Bike/Gun").homing);
}

TEST_F(EnemyDeadTest, AnEnemyWithBothPathsBuiltInCodeCountsTwoKills) {
    // On level 1 two kills would already complete the mission, since the target there is 2.
    Load({.level = 2, .extra = kEnemies});
    auto& tank = Get<DamageManager>("/Tank");
    // Added after loading, so the check on scene data does not see the combination. The hook then
    // pays 30 with one popup and the wreck 50 with two, giving 80 coins and three popups.
    tank.gameObject().AddComponent<EnemyDead>();
    Kill("Tank", &Find("/Bike"));
    Step();
    EXPECT_EQ(manager().enemyKilled, 2);
    EXPECT_EQ(coins(), 80);
    EXPECT_EQ(popups(), 3);
}

TEST_F(EnemyDeadTest, SceneDataMayNotGiveOneEnemyBothKillPaths) {
    struct Case {
        const char* objects;
        const char* named;
    };
    // In the first case the counting part sits on a child of the wreck, so the check has to search
    // below the Effect object. In the second, both components share one object and no
    // DamageManager is involved. The message must give the full path of the offending object.
    const Case cases[] = {
        {R"({"name":"W","active":false,"children":[{"name":"Part","components":[{"type":"Rigidbody"},{"type":"AddForceDead"}]}]},
            {"name":"Jet","tag":"Enemy","components":[{"type":"DamageManager","Effect":"/W"},{"type":"EnemyDead"}]})",
         "/Jet"},
        {R"({"name":"Group","children":[{"name":"Odd","components":[{"type":"EnemyDead"},{"type":"AddForceDead"}]}]})",
         "/Group/Odd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        const std::string err = LoadJsonError(std::string(R"({"objects":[)") + c.objects + "]}");
        EXPECT_NE(err.find(c.named), std::string::npos) << err;
        EXPECT_NE(err.find("two kills"), std::string::npos) << err;
    }
    // One path each is fine.
    LoadJson(R"({"objects":[{"name":"W","active":false,"components":[{"type":"AddForceDead"}]},
        {"name":"A","tag":"Enemy","components":[{"type":"DamageManager","Effect":"/W"}]},
        {"name":"B","tag":"Enemy","components":[{"type":"DamageManager"},{"type":"EnemyDead"}]}]})");
}

// Losing a form of the player's vehicle is no kill: its wreck may not count one.
TEST_F(EnemyDeadTest, SceneDataMayNotGiveAPlayerFormAKillCountingWreck) {
    struct Case {
        const char* objects;
        const char* named;  // nullptr: the scene loads
    };
    // The pairing of a Player tag with a counting wreck is what gets refused. The first two cases
    // have it, the second with both sides nested, so the error must name /Cars/Car. The last two
    // change one half each, a wreck that does not count or an enemy owner, and must load.
    const Case cases[] = {
        {R"({"name":"W","active":false,"components":[{"type":"AddForceDead"}]},
            {"name":"Fly","tag":"Player","components":[{"type":"DamageManager","Effect":"/W"}]})",
         "/Fly"},
        {R"({"name":"W","active":false,"children":[{"name":"Part","components":[{"type":"AddForceDead"}]}]},
            {"name":"Cars","children":[{"name":"Car","tag":"Player","components":[{"type":"DamageManager","Effect":"/W"}]}]})",
         "/Cars/Car"},
        {R"({"name":"W","active":false,"components":[{"type":"Rigidbody"}]},
            {"name":"Fly","tag":"Player","components":[{"type":"DamageManager","Effect":"/W"}]})",
         nullptr},
        {R"({"name":"W","active":false,"components":[{"type":"AddForceDead"}]},
            {"name":"Jet","tag":"Enemy","components":[{"type":"DamageManager","Effect":"/W"}]})",
         nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::string scene = std::string(R"({"objects":[)") + c.objects + "]}";
        // The index moves on here, so each case gets a scene name of its own, whether it loads or
        // fails.
        const std::string name = "Wrecks" + std::to_string(n++);
        if (!c.named) {
            LoadJson(scene, name);
            continue;
        }
        const std::string err = LoadJsonError(scene, name);
        EXPECT_NE(err.find(c.named), std::string::npos) << err;
        EXPECT_NE(err.find("would count a kill"), std::string::npos) << err;
    }
}

TEST_F(EnemyDeadTest, CoinsStopAtTheTopOfTheRange) {
    Prefs::SetInt(keys::Coins, 2147483647 - 10);
    // Called without a loaded scene, since paying needs just the saved balance. 2147483637 + 30
    // would pass the int maximum by 20, so the sum is held at the maximum.
    EnemyDead::PayCoins(30);
    EXPECT_EQ(coins(), 2147483647);
}

}  // namespace
}  // namespace skyshift
