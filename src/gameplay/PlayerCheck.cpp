/*
 * Turns homing on in the launcher of the controller's mainPlayer while something tagged Player
 * stays in the trigger, and off when it leaves.
 */
#include "gameplay/PlayerCheck.h"

#include "combat/GetWeaponLauncher.h"
#include "gameplay/PT07GamePlay.h"
#include "platform/core/Registry.h"
#include "platform/kits/Launcher.h"

namespace skyshift {

void PlayerCheck::SetHoming(bool on) {
    Object* player = PT07GamePlay::gamePlayScript->mainPlayer.get();
    if (!player) return;
    player->Require<GetWeaponLauncher>("mainPlayer")
        .wp.need("the launcher (wp) of mainPlayer")
        ->homing = on;
}

// Repeating this while inside also reaches the launcher of a new mainPlayer after a change of
// form.
void PlayerCheck::OnTriggerStay(Object& other) {
    if (other.CompareTag("Player")) SetHoming(true);
}

void PlayerCheck::OnTriggerExit(Object& other) {
    if (other.CompareTag("Player")) SetHoming(false);
}

SKY_REGISTER_COMPONENT(PlayerCheck);

}  // namespace skyshift
