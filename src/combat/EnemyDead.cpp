#include "combat/EnemyDead.h"

#include <climits>
#include <string>
#include <vector>

#include "combat/AddForceDead.h"
#include "combat/DamageManager.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneLoader.h"
#include "platform/store/Prefs.h"
#include "progress/Keys.h"
#include "progress/Manager.h"
#include "progress/Mission.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(EnemyDead);

void EnemyDead::OnDead(Object* killer) {
    if (!killer || !killer->CompareTag("Player")) return;
    Manager& m = Manager::Instance();
    ++m.enemyKilled;
    IMission& mission = IMission::Running();
    mission.ShowKills(m.enemyKilled);
    mission.InstScore();
    PayCoins(kCoins);
    mission.CheckForLevelComplete();
}

void EnemyDead::PayCoins(int amount) {
    const int coins = Prefs::GetInt(keys::Coins);
    Prefs::SetInt(keys::Coins, coins > INT_MAX - amount ? INT_MAX : coins + amount);
}

namespace {

bool HasAddForceDead(const Object& root) {
    if (root.GetComponent<AddForceDead>()) return true;
    for (auto& child : root.children())
        if (HasAddForceDead(*child)) return true;
    return false;
}

// Both kill paths count: an enemy whose death hook counts and whose wreck counts again would
// pay twice for one kill, so scene data must choose one of them per enemy.
void CheckOneKillPathPerEnemy(Scene& scene, std::vector<std::string>& problems) {
    scene.ForEach([&](Object& o) {
        if (!o.GetComponent<EnemyDead>()) return;
        if (o.GetComponent<AddForceDead>()) {
            problems.push_back(
                o.path() +
                ": carries both EnemyDead and AddForceDead, so one death would count two kills");
            return;
        }
        auto* health = o.GetComponent<DamageManager>();
        Object* wreck = health ? health->Effect.get() : nullptr;
        if (wreck && HasAddForceDead(*wreck))
            problems.push_back(o.path() + ": carries EnemyDead and its wreck \"" + wreck->name() +
                               "\" carries AddForceDead, so one death would count two kills");
    });
}

// The player's forms die too: a wreck that counts kills would pay the player for losing one, and
// could even win the mission beside the loss.
void CheckPlayerWrecksCountNothing(Scene& scene, std::vector<std::string>& problems) {
    scene.ForEach([&](Object& o) {
        if (!o.CompareTag("Player")) return;
        auto* health = o.GetComponent<DamageManager>();
        Object* wreck = health ? health->Effect.get() : nullptr;
        if (wreck && HasAddForceDead(*wreck))
            problems.push_back(o.path() + ": tagged \"Player\" and its wreck \"" + wreck->name() +
                               "\" carries AddForceDead, so losing it would count a kill");
    });
}

const bool kCheckRegistered = (SceneLoader::AddCheck(CheckOneKillPathPerEnemy),
                               SceneLoader::AddCheck(CheckPlayerWrecksCountNothing), true);

}  // namespace

}  // namespace skyshift
