#include "platform/kits/WeaponRack.h"

#include "platform/core/Registry.h"
#include "platform/kits/Launcher.h"

namespace sky {

SKY_REGISTER_COMPONENT(WeaponRack);

Launcher* WeaponRack::current() const {
    if (currentWeapon < 0 || currentWeapon >= static_cast<int>(launchers.size())) return nullptr;
    return launchers[static_cast<std::size_t>(currentWeapon)].get();
}

bool WeaponRack::LaunchWeapon() {
    Launcher* l = current();  // an index past the end or an empty slot fires nothing
    if (!l) return false;
    l->Shoot();
    return true;
}

}  // namespace sky
