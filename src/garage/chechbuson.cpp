/*
 * Activates the _bus entry at the stored VehicleNumber index; other entries keep their scene
 * state.
 */
#include "garage/chechbuson.h"

#include "platform/core/Registry.h"
#include "platform/store/Prefs.h"
#include "progress/Keys.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(chechbuson);

void chechbuson::OnEnable() {
    At(_bus, Prefs::GetInt(keys::VehicleNumber), "_bus")->SetActive(true);
}

}  // namespace skyshift
