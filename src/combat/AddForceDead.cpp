#include "combat/AddForceDead.h"

#include <string>

#include "combat/EnemyDead.h"
#include "combat/GetWeaponLauncher.h"
#include "gameplay/PT07GamePlay.h"
#include "platform/core/Registry.h"
#include "platform/physics/Rigidbody.h"
#include "progress/Manager.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(AddForceDead);

void AddForceDead::Start() {
    Manager& m = Manager::Instance();
    ++m.enemyKilled;
    PT07GamePlay& gp = *PT07GamePlay::gamePlayScript;
    gp.InstScore();
    EnemyDead::PayCoins(kCoins);
    gp.InstScore();
    gp.killedEnemyText->text = std::to_string(m.enemyKilled);
    gp.CheckForLevelComplete();
    Ref<Rigidbody>(GetComponent<Rigidbody>())->AddForce({0, kUpwardForce, 0});
    Ref<GetWeaponLauncher>(gp.mainPlayer->GetComponent<GetWeaponLauncher>())->wp->homing = false;
}

}  // namespace skyshift
