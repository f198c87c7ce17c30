#pragma once
// One object in the Bullet world: a rigid body with its compound of solid colliders, or a
// collider standing alone (static solid, or a trigger that follows its transform).
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/physics/BulletIncludes.h"

namespace sky {

class Rigidbody;
class Collider;

struct PhysicsRecord {
    enum Kind { Body, Solid, Trigger } kind = Solid;
    std::uint64_t key = 0;  // serial of the owning component: stable, so contacts survive rebuilds
    Rigidbody* rb = nullptr;
    Collider* col = nullptr;
    Ref<Object> object;      // where events go, and what the other side sees
    Ref<Object> bodyObject;  // a trigger below a rigid body: that body's object, told as well
    Ref<Rigidbody> rbRef;    // for ray cast results
    std::uint64_t homeKey = 0;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;  // parts, then the compound if any
    btCollisionShape* shape = nullptr;
    std::unique_ptr<btCollisionObject> co;
    btRigidBody* body = nullptr;  // co, for Body
    int group = 0, mask = 0;
    Vec3 lastPos{0, 0, 0};
    Quat lastRot{1, 0, 0, 0};
    Vec3 lastScale{1, 1, 1};
    // What the record was built from, to notice changes.
    std::vector<std::pair<std::uint64_t, int>> parts;
    bool kinematic = false, gravity = true, freeze = false;
    float mass = 1, drag = 0, angularDrag = 0;
    Vec3 com{0, 0, 0};
    int version = 0;
};

}  // namespace sky
