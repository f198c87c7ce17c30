#pragma once
// Fires the selected weapon of a vehicle's rack when "Fire1" is pressed, without changing it.
#include "platform/core/Object.h"
#include "platform/kits/WeaponRack.h"

namespace skyshift {
using namespace sky;

class PlayerInputController : public Component {
    SKY_COMPONENT(PlayerInputController)
public:
    Ref<WeaponRack> WeaponControl;
    void fields(FieldVisitor& v) override { v.state("WeaponControl", WeaponControl); }
    void Start() override;
    void Update() override;
};

}  // namespace skyshift
