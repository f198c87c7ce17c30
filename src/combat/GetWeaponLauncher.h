#pragma once
// Through this holder other components reach a vehicle's weapon (to switch its lock-on).
#include "platform/core/Object.h"
#include "platform/kits/Launcher.h"

namespace skyshift {
using namespace sky;

class GetWeaponLauncher : public Component {
    SKY_COMPONENT(GetWeaponLauncher)
public:
    Ref<Launcher> wp;
    void fields(FieldVisitor& v) override { v.field("wp", wp); }
};

}  // namespace skyshift
