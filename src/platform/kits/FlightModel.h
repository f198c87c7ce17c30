#pragma once
// The flight model of an aircraft: the controls feed roll, pitch, yaw and throttle; each physics
// step turns a target orientation by them and commands a velocity along the nose. With the
// autopilot on (enemy aircraft) it steers toward a point instead. A kinematic body is frozen; with
// no body at all the transform is flown.
#include "platform/core/Object.h"
#include "platform/kits/WeaponRack.h"

namespace sky {

class Rigidbody;

class FlightModel : public Component {
    SKY_COMPONENT(FlightModel)
public:
    // Settings.
    float rollRate = 3.f;  // degrees per step at full stick
    float pitchRate = 2.f;
    float yawRate = 60.f;  // degrees of yaw input per second of full turn
    float limitX = 1.f;    // stick limits
    float limitY = 1.f;
    float maxSpeed = 40.f;      // throttle speed at full speed-up
    float rotationRate = 8.f;   // how fast the body follows the target orientation, per second
    float damping = 3.f;        // velocity blending per second with direct velocity off
    float ceiling = 150.f;      // no climbing at or above this height (diving is free)
    float autoTurnRate = 1.5f;  // autopilot: turning toward the target point, per second
    Ref<WeaponRack> weaponRack;

    // Written by the controls.
    float cruiseSpeed = 0.f;
    bool simpleControl = false;
    bool directVelocity = true;
    bool autoPilot = false;
    Vec3 autoTarget{0, 0, 0};

    void fields(FieldVisitor& v) override {
        v.field("rollRate", rollRate);
        v.field("pitchRate", pitchRate);
        v.field("yawRate", yawRate);
        v.field("limitX", limitX);
        v.field("limitY", limitY);
        v.field("maxSpeed", maxSpeed);
        v.field("rotationRate", rotationRate);
        v.field("damping", damping);
        v.field("ceiling", ceiling);
        v.field("autoTurnRate", autoTurnRate);
        v.field("weaponRack", weaponRack);
        v.field("cruiseSpeed", cruiseSpeed);
        v.field("simpleControl", simpleControl);
        v.field("directVelocity", directVelocity);
        v.field("autoPilot", autoPilot);
        v.field("autoTarget", autoTarget);
        v.state("roll", roll);
        v.state("pitch", pitch);
        v.state("yaw", yaw);
        v.state("throttleSpeed", throttleSpeed);
        v.state("targetRotation", targetRotation);
    }

    void Start() override;
    void FixedUpdate() override;

    // The controls, once per frame (they use the frame time).
    void AxisControl(const Vec2& input);
    void TurnControl(float input);
    void SpeedUp(float input);

    // The velocity the last step commanded.
    Vec3 commandedVelocity() const { return commanded_; }
    float speed() const;  // of the body (or the commanded speed without one)

    float roll = 0, pitch = 0, yaw = 0, throttleSpeed = 0;
    Quat targetRotation{1, 0, 0, 0};

private:
    Vec3 commanded_{0, 0, 0};
};

}  // namespace sky
