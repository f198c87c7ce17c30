/*
 * All the work happens once, in Start, so the appearance of the wreck is itself what books the
 * kill. The counter is raised first because ShowKills is handed the new total, and the completion
 * check comes after both the count and the coins.
 */
#include "combat/AddForceDead.h"

#include <string>

#include "combat/EnemyDead.h"
#include "combat/GetWeaponLauncher.h"
#include "platform/core/Registry.h"
#include "platform/physics/Rigidbody.h"
#include "progress/Manager.h"
#include "progress/Mission.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(AddForceDead);

void AddForceDead::Start() {
    Manager& m = Manager::Instance();
    ++m.enemyKilled;
    IMission& mission = IMission::Running();
    mission.InstScore();
    EnemyDead::PayCoins(kCoins);
    mission.InstScore();
    mission.ShowKills(m.enemyKilled);
    mission.CheckForLevelComplete();
    Ref<Rigidbody>(GetComponent<Rigidbody>())->AddForce({0, kUpwardForce, 0});
    Ref<Object> player(mission.PlayerVehicle());
    Ref<GetWeaponLauncher>(player->GetComponent<GetWeaponLauncher>())->wp->homing = false;
}

}  // namespace skyshift
