#pragma once
// An arcade driving model on a rigid body: throttle, brake and steering from the road controls
// ("Vertical", "Horizontal", "Brake"), grip that eats sideways slide, a top speed. Reports its
// current speed (metres per second along the nose, never negative).
#include "platform/core/Object.h"

namespace sky {

class Rigidbody;

struct DriveSettings {
    float topSpeed = 30.f;
    float reverseSpeed = 8.f;
    float acceleration = 10.f;       // m/s per second at full throttle
    float brakeDeceleration = 25.f;  // m/s per second at full brake
    float steerRate = 80.f;          // degrees per second at full lock and speed
    float grip = 6.f;                // sideways slide removed per second
    void fields(FieldVisitor& v) {
        v.field("topSpeed", topSpeed);
        v.field("reverseSpeed", reverseSpeed);
        v.field("acceleration", acceleration);
        v.field("brakeDeceleration", brakeDeceleration);
        v.field("steerRate", steerRate);
        v.field("grip", grip);
    }
};

// One step of the model; moves the body (or the transform when there is none). Returns the
// signed speed along the nose; `lastSpeed` stands in for the body's velocity when there is none.
float DriveStep(Transform& t, Rigidbody* rb, const DriveSettings& s, float throttle, float brake,
                float steer, float dt, float lastSpeed);

class CarController : public Component {
    SKY_COMPONENT(CarController)
public:
    DriveSettings drive;
    bool useControls = true;  // read the road controls each frame
    // Inputs, -1..1 (brake 0..1), written by the controls or by code.
    float throttle = 0, brake = 0, steer = 0;
    void fields(FieldVisitor& v) override {
        v.field("drive", drive);
        v.field("useControls", useControls);
        v.field("throttle", throttle);
        v.field("brake", brake);
        v.field("steer", steer);
        v.state("speed", speed_);
    }
    void Update() override;
    void FixedUpdate() override;
    float CurrentSpeed() const { return std::abs(speed_); }

private:
    float speed_ = 0;
};

}  // namespace sky
