#pragma once
// Shows the vehicle chosen for play ("VehicleNumber") among one object per vehicle.
#include <vector>

#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class chechbuson : public Component {
    SKY_COMPONENT(chechbuson)
public:
    std::vector<Ref<Object>> _bus;
    void fields(FieldVisitor& v) override { v.field("_bus", _bus); }
    void OnEnable() override;
};

}  // namespace skyshift
