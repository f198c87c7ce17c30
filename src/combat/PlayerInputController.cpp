/*
 * Polls the "Fire1" touch button every frame and fires the WeaponRack that Start fetched with
 * GetComponent, so one must exist.
 */
#include "combat/PlayerInputController.h"

#include "platform/core/Registry.h"
#include "platform/input/TouchControls.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(PlayerInputController);

void PlayerInputController::Start() {
    WeaponControl = GetComponent<WeaponRack>();
}

void PlayerInputController::Update() {
    if (TouchControls::GetButtonDown("Fire1")) WeaponControl->LaunchWeapon();
}

}  // namespace skyshift
