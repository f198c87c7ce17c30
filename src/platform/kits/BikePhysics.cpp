/*
 * Drives the bike with the car's DriveStep: Update gathers the inputs each frame, and FixedUpdate
 * sets the centre of mass, then steps the model with the last signed speed.
 */
#include "platform/kits/BikePhysics.h"

#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/input/TouchControls.h"
#include "platform/physics/Rigidbody.h"

namespace sky {

SKY_REGISTER_COMPONENT(BikePhysics);

void BikePhysics::Start() {
    // Captured once, so each step adds the shift to a fixed base and it never accumulates.
    if (auto* rb = GetComponent<Rigidbody>()) baseCenter_ = rb->centerOfMass;
}

void BikePhysics::Update() {
    if (!useControls) return;
    throttle = TouchControls::GetAxis("Vertical");
    steer = TouchControls::GetAxis("Horizontal");
    brake = TouchControls::GetButton("Brake") ? 1.f : 0.f;
}

void BikePhysics::FixedUpdate() {
    auto* rb = GetComponent<Rigidbody>();
    if (rb) rb->centerOfMass = baseCenter_ + bikeSetting.shiftCenter;
    speed = DriveStep(transform(), rb, bikeSetting.drive, throttle, brake, steer,
                      Time::fixedDeltaTime(), speed);
}

}  // namespace sky
