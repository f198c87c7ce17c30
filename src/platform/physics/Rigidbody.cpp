/*
 * Sends pushes and velocity changes to the live Bullet body, or keeps them in the component while
 * there is none. record_ decides which: the physics system sets it through SetRecord, while
 * OnEnable and OnDisable only register and unregister with that system. Moves go through the
 * transform instead of to Bullet directly.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Registry.h"
#include "platform/physics/PhysicsRecord.h"
#include "platform/physics/PhysicsSystem.h"

namespace sky {

using bullet::From;
using bullet::To;

SKY_REGISTER_COMPONENT(Rigidbody);

void Rigidbody::OnEnable() {
    PhysicsSystem::Of(runtime()).Add(*this);
}
void Rigidbody::OnDisable() {
    PhysicsSystem::Of(runtime()).Remove(*this);
}

Vec3 Rigidbody::velocity() const {
    return record_ && !isKinematic ? From(record_->body->getLinearVelocity()) : velocity_;
}

// velocity_ is written in either case, so a velocity set before the body exists, or on a kinematic
// one, reads back through velocity().
void Rigidbody::SetVelocity(const Vec3& v) {
    velocity_ = v;
    if (record_ && !record_->kinematic) record_->body->setLinearVelocity(To(v));
}

Vec3 Rigidbody::angularVelocity() const {
    return record_ && !isKinematic ? From(record_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    angularVelocity_ = w;
    if (record_ && !record_->kinematic) record_->body->setAngularVelocity(To(w));
}

void Rigidbody::AddForce(const Vec3& f, ForceMode mode) {
    if (isKinematic) return;  // a kinematic body goes only where its transform says
    // The floor keeps the Impulse division finite for a mass of zero. With mass 2, an Acceleration
    // of 10 becomes a force of 20, and an Impulse of 10 adds 5 to the velocity.
    const float m = std::max(1e-4f, mass);
    Vec3 force = f;
    switch (mode) {
        case ForceMode::Force:
            break;
        case ForceMode::Acceleration:
            force = f * m;
            break;
        case ForceMode::Impulse:
            SetVelocity(velocity() + f / m);
            return;
        case ForceMode::VelocityChange:
            SetVelocity(velocity() + f);
            return;
    }
    if (record_ && !record_->kinematic)
        record_->body->applyCentralForce(To(force));
    else
        pendingForce += force;
}

void Rigidbody::AddRelativeForce(const Vec3& f, ForceMode mode) {
    AddForce(transform().rotation() * f, mode);
}

void Rigidbody::AddTorque(const Vec3& t, ForceMode mode) {
    if (isKinematic) return;
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        // Acceleration mode treats the torque as angular acceleration through the body's inertia.
        Vec3 torque = t;
        if (mode == ForceMode::Acceleration && record_) {
            // Bullet hands out the inverse inertia in world axes; inverting it again gives the
            // inertia that turns an angular acceleration into a torque.
            const btMatrix3x3 inv = record_->body->getInvInertiaTensorWorld();
            torque = From(inv.inverse() * To(t));
        }
        if (record_ && !record_->kinematic)
            record_->body->applyTorque(To(torque));
        else
            pendingTorque += torque;
        return;
    }
    // Both instant modes change the spin at once: Impulse is scaled by the body's inertia,
    // VelocityChange is added as it is.
    if (record_ && !record_->kinematic) {
        if (mode == ForceMode::Impulse)
            record_->body->applyTorqueImpulse(To(t));
        else
            record_->body->setAngularVelocity(record_->body->getAngularVelocity() + To(t));
        return;
    }
    SetAngularVelocity(angularVelocity_ +
                       t);  // no inertia known yet: an approximation until the body exists
}

void Rigidbody::AddRelativeTorque(const Vec3& t, ForceMode mode) {
    AddTorque(transform().rotation() * t, mode);
}

void Rigidbody::MovePosition(const Vec3& p) {
    transform().SetPosition(p);
}
void Rigidbody::MoveRotation(const Quat& q) {
    transform().SetRotation(q);
}

}  // namespace sky
