#pragma once
// Colliders: box, sphere and capsule, solid or trigger. Solid colliders on a rigid body's object
// or below it (and not below another body) make up that body's shape; the others stand alone.
#include "platform/core/Object.h"

namespace sky {

struct PhysicsRecord;

struct ShapeDesc {
    enum Kind : int { Box, Sphere, Capsule } kind = Box;
    Vec3 size{1, 1, 1};  // box: full extents; sphere: x = radius; capsule: x = radius, y = height
    int direction = 1;   // capsule axis: 0 = X, 1 = Y, 2 = Z
};

class Collider : public Component {
public:
    bool isTrigger = false;
    Vec3 center{0, 0, 0};

    void OnEnable() override;
    void OnDisable() override;
    virtual ShapeDesc shape() const = 0;
    // After changing size, centre or the trigger switch at run time.
    void Refresh();

    // --- for the physics system
    PhysicsRecord* record() const { return record_; }
    void SetRecord(PhysicsRecord* r) { record_ = r; }
    std::uint64_t serial = 0;
    int version = 0;

protected:
    void baseFields(FieldVisitor& v) {
        v.field("isTrigger", isTrigger);
        v.field("center", center);
    }

private:
    PhysicsRecord* record_ = nullptr;
};

class BoxCollider : public Collider {
    SKY_COMPONENT(BoxCollider)
public:
    Vec3 size{1, 1, 1};
    void fields(FieldVisitor& v) override {
        baseFields(v);
        v.field("size", size);
    }
    ShapeDesc shape() const override { return {ShapeDesc::Box, size, 1}; }
};

class SphereCollider : public Collider {
    SKY_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;
    void fields(FieldVisitor& v) override {
        baseFields(v);
        v.field("radius", radius);
    }
    ShapeDesc shape() const override { return {ShapeDesc::Sphere, {radius, 0, 0}, 1}; }
};

class CapsuleCollider : public Collider {
    SKY_COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2.f;  // end to end, caps included
    int direction = 1;
    void fields(FieldVisitor& v) override {
        baseFields(v);
        v.field("radius", radius);
        v.field("height", height);
        v.field("direction", direction);
    }
    ShapeDesc shape() const override {
        return {ShapeDesc::Capsule, {radius, height, 0}, direction};
    }
};

}  // namespace sky
