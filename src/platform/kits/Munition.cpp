/*
 * Flies a projectile in fixed steps until its age runs out or a hit uses it up. Each step ages it,
 * turns it, then casts a ray along the new heading before moving. Ray, trigger and collision hits
 * all end in Hit, where spent_ lets just one of them count.
 */
#include "platform/kits/Munition.h"

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/kits/Health.h"
#include "platform/physics/PhysicsSystem.h"

namespace sky {

SKY_REGISTER_COMPONENT(Munition);

bool Munition::MayDamage(const Object& other) const {
    if (gameObject().CompareTag("Bullet")) return !other.CompareTag("Player");
    if (gameObject().CompareTag("EnemyBullet")) return !other.CompareTag("Enemy");
    return true;
}

void Munition::FixedUpdate() {
    if (spent_) return;
    const float dt = Time::fixedDeltaTime();
    age_ += dt;
    if (age_ >= lifeTime) {
        spent_ = true;
        runtime().Destroy(gameObject());
        return;
    }
    Transform& t = transform();
    if (Object* aim = target.get(); aim && aim->activeInHierarchy()) {
        const Vec3 to = aim->transform().position() - t.position();
        if (glm::length(to) > 1e-3f) {
            // At 120 degrees per second and a 0.02 s step it may turn 2.4 degrees; if 24 are
            // needed, the blend is 0.1. Smaller angles snap to the goal, which also avoids
            // dividing by zero.
            const Quat want = math::LookRotation(to);
            const float angle = math::Angle(t.rotation(), want);
            const float step = turnRate * dt;
            t.SetRotation(angle <= step ? want : math::Slerp(t.rotation(), want, step / angle));
        }
    }
    const Vec3 from = t.position();
    // The ray is as long as the step, so a fast munition cannot jump over a thin target.
    const float dist = speed * dt;
    RaycastHit hit;
    if (PhysicsSystem::Of(runtime()).Raycast(from, t.forward(), dist, &hit, QueryTriggers::Ignore,
                                             shooter.get()) &&
        hit.object) {
        t.SetPosition(hit.point);
        Hit(*hit.object, hit.point);
        return;
    }
    t.SetPosition(from + t.forward() * dist);
}

void Munition::OnCollisionEnter(const Collision& c) {
    Hit(c.gameObject(), c.point);
}

void Munition::Hit(Object& other, const Vec3& point) {
    if (spent_) return;
    // Returning before spent_ is set lets the munition fly on.
    if (shooter && (&other == shooter.get())) return;  // never its own shooter
    // Set before damage is dealt, so a further contact cannot deal it twice.
    spent_ = true;
    Object* killer = shooter.get();
    if (explosive) {
        for (IHealth* h : runtime().FindObjectsOfType<IHealth>()) {
            auto* c = dynamic_cast<Component*>(h);
            // Distance is to the component's position, not its surface, and damage does not fall
            // off. The tag rule is not asked here.
            if (c && math::Distance(c->transform().position(), point) <= explosionRadius)
                h->ApplyDamage(damage, killer);
        }
    } else if (MayDamage(other)) {
        if (IHealth* h = FindHealth(other)) h->ApplyDamage(damage, killer);
    }
    // Shown even when the tag rule spared what was hit.
    if (Object* fx = effect.get())
        runtime().Instantiate(*fx, point, transform().rotation()).SetActive(true);
    runtime().Destroy(gameObject());
}

}  // namespace sky
