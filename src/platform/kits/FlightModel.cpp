#include "platform/kits/FlightModel.h"

#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"

namespace sky {

SKY_REGISTER_COMPONENT(FlightModel);

void FlightModel::Start() {
    targetRotation = transform().rotation();
}

void FlightModel::AxisControl(const Vec2& in) {
    // The simple scheme keeps pitch within the roll limit, for good.
    if (simpleControl) limitY = limitX;
    const float dt = Time::deltaTime();
    roll = math::Lerp(roll, math::Clamp(in.x, -limitX, limitX) * rollRate, dt);
    pitch = math::Lerp(pitch, math::Clamp(in.y, -limitY, limitY) * pitchRate, dt);
}

void FlightModel::TurnControl(float t) {
    yaw += t * Time::deltaTime() * yawRate;
}

void FlightModel::SpeedUp(float s) {
    if (s < 0) return;
    throttleSpeed = math::Lerp(throttleSpeed, maxSpeed, s * 14.f * Time::deltaTime());
}

void FlightModel::FixedUpdate() {
    const float dt = Time::fixedDeltaTime();
    Transform& t = transform();
    auto* rb = GetComponent<Rigidbody>();
    const bool body = rb && rb->isActiveAndEnabled();
    // A kinematic body goes only where its transform is put: the aircraft is frozen (a paused
    // mission, a finished task), not flown through the world without collisions.
    if (body && rb->isKinematic) return;
    if (autoPilot) {
        const Vec3 to = autoTarget - t.position();
        if (glm::length(to) > 1e-3f)
            targetRotation = math::Slerp(targetRotation, math::LookRotation(to), autoTurnRate * dt);
    } else {
        targetRotation = glm::normalize(targetRotation * math::Euler({-pitch, yaw, -roll}));
    }
    t.SetRotation(math::Slerp(t.rotation(), targetRotation, rotationRate * dt));
    commanded_ = t.forward() * (cruiseSpeed + throttleSpeed);
    // At the ceiling only a climb is held; a dive from up there still descends.
    if (t.position().y >= ceiling && commanded_.y > 0) commanded_.y = 0;

    if (body) {
        rb->SetAngularVelocity({0, 0, 0});  // the orientation is ours, not the solver's
        rb->SetVelocity(directVelocity ? commanded_
                                       : math::Lerp(rb->velocity(), commanded_, dt * damping));
    } else {
        t.Translate(commanded_ * dt, Space::World);  // no body: fly the transform
    }
    yaw = math::Lerp(yaw, 0.f, dt);
    throttleSpeed = math::Lerp(throttleSpeed, cruiseSpeed, dt);
}

float FlightModel::speed() const {
    if (auto* rb = GetComponent<Rigidbody>(); rb && rb->isActiveAndEnabled())
        return glm::length(rb->velocity());
    return glm::length(commanded_);
}

}  // namespace sky
