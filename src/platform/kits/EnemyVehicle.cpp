/*
 * Moves a ground enemy in physics steps and fires its weapons in frame updates. FixedUpdate turns
 * toward the target at a limited rate and sets a flat velocity, or moves the transform when no
 * dynamic body is there. Update tests range and angle on its own, so the vehicle can shoot while
 * driving or halted. Both look the target up by tag on every call.
 */
#include "platform/kits/EnemyVehicle.h"

#include <cmath>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"

namespace sky {

SKY_REGISTER_COMPONENT(EnemyVehicle);

namespace {
// Signed degrees from the flat nose to the flat direction.
float FlatAngle(const Transform& t, const Vec3& to) {
    const Vec3 f = t.forward();
    const float a = std::atan2(to.x, to.z) - std::atan2(f.x, f.z);
    // Wraps the difference to the shorter way round: from a heading of 170 degrees to one of -170,
    // the raw -340 becomes 20.
    return glm::degrees(std::remainder(a, 2 * glm::pi<float>()));
}
}  // namespace

void EnemyVehicle::Start() {
    if (launchers.empty()) {
        std::vector<Launcher*> found;
        gameObject().GetComponentsInChildren(found, true);
        launchers.assign(found.begin(), found.end());
    }
}

void EnemyVehicle::FixedUpdate() {
    Object* target = runtime().FindWithTag(targetTag);
    auto* rb = GetComponent<Rigidbody>();
    const bool body = rb && rb->isActiveAndEnabled() && !rb->isKinematic;
    Transform& t = transform();
    float go = 0;
    if (target) {
        Vec3 to = target->transform().position() - t.position();
        to.y = 0;
        const float d = glm::length(to);
        if (d > 1e-3f) {
            // At 90 degrees per second and a 0.02 s step, the turn is at most 1.8 degrees; a
            // smaller remaining angle is taken exactly, without overshoot.
            const float turn = math::Clamp(FlatAngle(t, to), -turnRate * Time::fixedDeltaTime(),
                                           turnRate * Time::fixedDeltaTime());
            t.Rotate({0, turn, 0}, Space::World);
        }
        // Inside the stop distance the vehicle halts but keeps turning to face the target.
        if (d > stopDistance) go = speed;
    }
    Vec3 fwd = t.forward();
    fwd.y = 0;
    fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : math::Forward;
    if (body) {
        // Vertical speed is kept so the body can still fall; with no target, go is zero and flat
        // motion stops.
        rb->SetVelocity(fwd * go + Vec3(0, rb->velocity().y, 0));
        // Clears spin from collisions, which would otherwise fight the heading set above.
        rb->SetAngularVelocity({0, 0, 0});
    } else {
        t.Translate(fwd * go * Time::fixedDeltaTime(), Space::World);
    }
}

void EnemyVehicle::Update() {
    Object* target = runtime().FindWithTag(targetTag);
    if (!target) return;
    const Vec3 to = target->transform().position() - transform().position();
    if (glm::length(to) > attackRange || std::abs(FlatAngle(transform(), to)) > fireAngle) return;
    for (auto& l : launchers)
        if (Launcher* w = l.get(); w && w->isActiveAndEnabled()) {
            // Launchers with neither flag set are turned to face the target before the shot, so
            // height differences are covered although the vehicle itself only yaws.
            if (!w->homing && !w->aimAtTarget)
                w->transform().LookAt(target->transform().position());
            w->Shoot();
        }
}

}  // namespace sky
