#pragma once
// The weapons of a vehicle, by index. Launch fires the launcher at the current index when there
// is one; firing rate, ammunition and reloading are the launcher's.
#include <vector>

#include "platform/core/Object.h"
#include "platform/kits/Launcher.h"

namespace sky {

class WeaponRack : public Component {
    SKY_COMPONENT(WeaponRack)
public:
    std::vector<Ref<Launcher>> launchers;
    int currentWeapon = 0;

    void fields(FieldVisitor& v) override {
        v.field("launchers", launchers);
        v.field("currentWeapon", currentWeapon);
    }

    // True when a launcher was asked to fire (it may still refuse: rate, ammunition).
    bool LaunchWeapon();
    Launcher* current() const;
};

}  // namespace sky
