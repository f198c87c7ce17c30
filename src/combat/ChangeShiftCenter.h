#pragma once
// Keeps the road-form motorbike upright at standstill by moving its centre-of-mass shift.
#include "platform/core/Object.h"
#include "platform/kits/BikePhysics.h"

namespace skyshift {
using namespace sky;

class ChangeShiftCenter : public Component {
    SKY_COMPONENT(ChangeShiftCenter)
public:
    Ref<BikePhysics> bikeScript;
    Vec3 defaultCenter{0, 0, 0};
    Vec3 changeCenter{1, 0, 0};
    void fields(FieldVisitor& v) override {
        v.state("bikeScript", bikeScript);
        v.state("defaultCenter", defaultCenter);
        v.state("changeCenter", changeCenter);
    }
    void Start() override;
    void Update() override;
};

}  // namespace skyshift
