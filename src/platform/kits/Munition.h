#pragma once
// A projectile of the weapon kit. It flies along its nose (turning toward its target when it has
// one), sweeps its path with a ray each step, and on a hit applies its damage through the health
// interface with its shooter as the killer. The tag rule: "Bullet" spares "Player", "EnemyBullet"
// spares "Enemy"; an explosive munition instead damages every health within its radius.
#include "platform/core/Object.h"

namespace sky {

class Munition : public Component {
    SKY_COMPONENT(Munition)
public:
    int damage = 10;
    float speed = 120.f;
    float lifeTime = 4.f;
    float turnRate = 120.f;  // degrees per second toward the target
    bool explosive = false;
    float explosionRadius = 10.f;
    Ref<Object> effect;  // cloned where it hits

    void fields(FieldVisitor& v) override {
        v.field("damage", damage);
        v.field("speed", speed);
        v.field("lifeTime", lifeTime);
        v.field("turnRate", turnRate);
        v.field("explosive", explosive);
        v.field("explosionRadius", explosionRadius);
        v.field("effect", effect);
        v.state("shooter", shooter);
        v.state("target", target);
    }

    void FixedUpdate() override;
    void OnTriggerEnter(Object& other) override { Hit(other, transform().position()); }
    void OnCollisionEnter(const Collision& c) override;

    // What a hit on `other` at `point` does; the munition is spent afterwards.
    void Hit(Object& other, const Vec3& point);
    // Whether the tag rule lets this munition damage `other`.
    bool MayDamage(const Object& other) const;

    Ref<Object> shooter;
    Ref<Object> target;

private:
    float age_ = 0;
    bool spent_ = false;
};

}  // namespace sky
