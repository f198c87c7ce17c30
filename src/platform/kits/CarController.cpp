/*
 * Holds the arcade driving step and the car component that runs it. Update samples the controls
 * once a frame into throttle, steer and brake, and FixedUpdate passes them to DriveStep. The
 * returned speed is stored and handed back on the next step, where it matters only if no dynamic
 * body supplies a velocity.
 */
#include "platform/kits/CarController.h"

#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/input/TouchControls.h"
#include "platform/physics/Rigidbody.h"

namespace sky {

SKY_REGISTER_COMPONENT(CarController);

float DriveStep(Transform& t, Rigidbody* rb, const DriveSettings& s, float throttle, float brake,
                float steer, float dt, float lastSpeed) {
    throttle = math::Clamp(throttle, -1, 1);
    brake = math::Clamp01(brake);
    steer = math::Clamp(steer, -1, 1);
    const bool body = rb && rb->isActiveAndEnabled() && !rb->isKinematic;
    Vec3 fwd = t.forward();
    fwd.y = 0;
    // A nose pointing straight up or down has no flat direction to normalise, so world forward
    // stands in.
    fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : math::Forward;
    const Vec3 v = body ? rb->velocity() : Vec3(0);
    float f = body ? glm::dot(v, fwd) : lastSpeed;
    f += throttle * s.acceleration * dt;
    if (brake > 0) f = math::MoveTowards(f, 0, brake * s.brakeDeceleration * dt);
    if (throttle == 0)
        f = math::MoveTowards(f, 0, 0.1f * s.acceleration * dt);  // rolling resistance
    f = math::Clamp(f, -s.reverseSpeed, s.topSpeed);
    // Steering bites with speed and reverses when backing up.
    const float bite = math::Clamp01(std::abs(f) / 5.f) * (f < 0 ? -1.f : 1.f);
    // Below 5 m/s steering weakens in proportion: at 2.5 m/s and full lock, the default 80 degrees
    // per second becomes 40, and standing still gives no turn.
    t.Rotate({0, steer * s.steerRate * bite * dt, 0}, Space::World);
    Vec3 newFwd = t.forward();
    newFwd.y = 0;
    newFwd = glm::length(newFwd) > 1e-4f ? glm::normalize(newFwd) : math::Forward;
    if (body) {
        Vec3 side = v - fwd * glm::dot(v, fwd);
        side.y = 0;
        // With grip 6 and a 0.02 s step, 12% of the slide goes each step; the clamp stops a large
        // product from reversing it.
        side *= 1 - math::Clamp01(s.grip * dt);
        // Forward speed follows the new nose, while the vertical part is passed through so falls
        // and jumps survive.
        rb->SetVelocity(newFwd * f + side + Vec3(0, v.y, 0));
    } else {
        t.Translate(newFwd * f * dt, Space::World);
    }
    return f;
}

void CarController::Update() {
    if (!useControls) return;
    throttle = TouchControls::GetAxis("Vertical");
    steer = TouchControls::GetAxis("Horizontal");
    brake = TouchControls::GetButton("Brake") ? 1.f : 0.f;
}

void CarController::FixedUpdate() {
    speed_ = DriveStep(transform(), GetComponent<Rigidbody>(), drive, throttle, brake, steer,
                       Time::fixedDeltaTime(), speed_);
}

}  // namespace sky
