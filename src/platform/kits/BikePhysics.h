#pragma once
// The motorbike of the road form: the car's arcade model on a rigid body, plus a settings record
// whose centre-of-mass shift is added to the body's centre of mass every step (the game shifts
// it at standstill to keep the bike upright).
#include "platform/kits/CarController.h"

namespace sky {

struct BikeSetting {
    Vec3 shiftCenter{0, 0, 0};
    DriveSettings drive;
    void fields(FieldVisitor& v) {
        v.field("shiftCenter", shiftCenter);
        v.field("drive", drive);
    }
};

class BikePhysics : public Component {
    SKY_COMPONENT(BikePhysics)
public:
    BikeSetting bikeSetting;
    bool useControls = true;
    float throttle = 0, brake = 0, steer = 0;
    void fields(FieldVisitor& v) override {
        v.field("bikeSetting", bikeSetting);
        v.field("useControls", useControls);
        v.field("throttle", throttle);
        v.field("brake", brake);
        v.field("steer", steer);
        v.state("speed", speed);
    }
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    float CurrentSpeed() const { return std::abs(speed); }

    float speed = 0;  // signed, along the nose

private:
    Vec3 baseCenter_{0, 0, 0};
};

}  // namespace sky
