#pragma once
// The physics step on Bullet. Attached to a Runtime the first time a body or collider is enabled.
// Each fixed step: pending bodies are built (never during the step), moved transforms are handed
// to Bullet, the world steps once, dynamic bodies write their poses back, and trigger enter,
// stay, exit and collision enter are delivered in a fixed order, after the step. Dynamic bodies
// sweep their motion (continuous collision), so no speed carries one through a wall or the ground.
#include <cstdint>
#include <memory>

#include "platform/core/Runtime.h"

namespace sky {

class Rigidbody;
class Collider;

struct RaycastHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};
    float distance = 0;
    Ref<Object> object;        // the hit collider's object (a rigid body's object for its shape)
    Ref<Rigidbody> rigidbody;  // empty for static colliders
};

enum class QueryTriggers : int { Ignore, Collide };

class PhysicsSystem : public System {
public:
    PhysicsSystem();
    ~PhysicsSystem() override;
    static PhysicsSystem& Of(Runtime& rt);

    void FixedStep(float dt) override;

    // The closest solid collider along the ray; `ignore` (and what lies below it) is skipped.
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                 RaycastHit* hit = nullptr, QueryTriggers triggers = QueryTriggers::Ignore,
                 const Object* ignore = nullptr);
    // The same, on the world as the last step left it: for drawing, which must not change when
    // bodies are built (a run looks the same drawn or not).
    bool RaycastAsBuilt(const Vec3& origin, const Vec3& direction, float maxDistance,
                        RaycastHit* hit = nullptr, const Object* ignore = nullptr);
    void SetGravity(const Vec3& g);
    Vec3 gravity() const;
    int bodyCount() const;     // objects in the Bullet world
    int contactCount() const;  // open trigger and collision pairs

    // --- for Rigidbody and the colliders
    void Add(Rigidbody& rb);
    void Remove(Rigidbody& rb);
    void Add(Collider& c);
    void Remove(Collider& c);
    void Changed() { dirty_ = true; }

    struct Impl;

private:
    bool Cast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit,
              QueryTriggers triggers, const Object* ignore);
    Runtime* rt_ = nullptr;
    bool dirty_ = false;
    std::unique_ptr<Impl> impl_;
};

// Shorthands for the current Runtime.
class Physics {
public:
    static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                        RaycastHit* hit = nullptr, QueryTriggers triggers = QueryTriggers::Ignore,
                        const Object* ignore = nullptr) {
        return PhysicsSystem::Of(Runtime::Current())
            .Raycast(origin, direction, maxDistance, hit, triggers, ignore);
    }
};

}  // namespace sky
