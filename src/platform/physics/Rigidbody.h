#pragma once
// A rigid body simulated by the physics system. The body is built at the next fixed step after
// it is enabled; until then (and between steps) velocities and forces are kept here and handed
// over, so code may push a body the moment it is created.
#include "platform/core/Object.h"

namespace sky {

struct PhysicsRecord;

enum class ForceMode : int { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
    SKY_COMPONENT(Rigidbody)
public:
    float mass = 1.f;
    float drag = 0.f;  // per second, exponential decay of linear velocity
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;  // moved by its transform only; forces are ignored
    bool freezeRotation = false;
    Vec3 centerOfMass{0, 0, 0};  // local offset from the object's origin

    void fields(FieldVisitor& v) override {
        v.field("mass", mass);
        v.field("drag", drag);
        v.field("angularDrag", angularDrag);
        v.field("useGravity", useGravity);
        v.field("isKinematic", isKinematic);
        v.field("freezeRotation", freezeRotation);
        v.field("centerOfMass", centerOfMass);
        v.state("velocity", velocity_);
        v.state("angularVelocity", angularVelocity_);
    }

    void OnEnable() override;
    void OnDisable() override;

    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 angularVelocity() const;  // radians per second, world axes
    void SetAngularVelocity(const Vec3& w);
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    // Moves a kinematic body (or teleports a dynamic one) at the next step.
    void MovePosition(const Vec3& p);
    void MoveRotation(const Quat& q);
    bool hasBody() const { return record_ != nullptr; }

    // --- for the physics system
    PhysicsRecord* record() const { return record_; }
    void SetRecord(PhysicsRecord* r) { record_ = r; }
    std::uint64_t serial = 0;
    // Handed to the body when it is built (and cleared then).
    Vec3 pendingForce{0, 0, 0}, pendingTorque{0, 0, 0};
    // The pose after each of the last two steps, for drawing between them (not state: a
    // replay's run does not depend on it). `steps` counts steps since the body was built.
    struct StepPoses {
        Vec3 before{0, 0, 0}, after{0, 0, 0};
        Quat beforeRot{1, 0, 0, 0}, afterRot{1, 0, 0, 0};
        std::uint64_t steps = 0;
    };
    const StepPoses& stepPoses() const { return poses_; }
    void RecordStep(const Vec3& p, const Quat& q) {
        // A jump no body makes in one step (a teleport) is not drawn as motion.
        const bool jump = poses_.steps == 0 || math::Distance(p, poses_.after) > 10.f;
        poses_.before = jump ? p : poses_.after;
        poses_.beforeRot = jump ? q : poses_.afterRot;
        poses_.after = p;
        poses_.afterRot = q;
        ++poses_.steps;
    }
    void ForgetSteps() { poses_.steps = 0; }
    void StoreVelocities(const Vec3& v, const Vec3& w) {
        velocity_ = v;
        angularVelocity_ = w;
    }

private:
    PhysicsRecord* record_ = nullptr;
    StepPoses poses_;
    Vec3 velocity_{0, 0, 0};
    Vec3 angularVelocity_{0, 0, 0};
};

}  // namespace sky
