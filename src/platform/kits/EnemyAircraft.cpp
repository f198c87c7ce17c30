/*
 * Steers an enemy aircraft by giving its FlightModel a target point every frame. Start finds the
 * battle centre, the launchers and the starting bearing, then switches the model to autopilot.
 * Update picks either the player or a moving point on the orbit as the aim, and fires only while
 * attacking with the nose close enough to the player.
 */
#include "platform/kits/EnemyAircraft.h"

#include <cmath>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"

namespace sky {

SKY_REGISTER_COMPONENT(EnemyAircraft);

void EnemyAircraft::Start() {
    battleCenter = runtime().FindObjectOfType<BattleCenter>();
    // Must be set before centre() is called, which falls back to it when the scene has no marker.
    home_ = transform().position();
    const Vec3 off = home_ - centre();
    // The starting bearing offsets the orbit angle, so aircraft placed on different sides of the
    // centre aim at different points of the circle.
    phase_ = std::atan2(off.z, off.x);
    if (launchers.empty()) {
        std::vector<Launcher*> found;
        gameObject().GetComponentsInChildren(found, true);
        launchers.assign(found.begin(), found.end());
    }
    if (auto* f = GetComponent<FlightModel>()) {
        f->autoPilot = true;
        f->cruiseSpeed = speed;
    }
}

Vec3 EnemyAircraft::centre() const {
    // The marker's position every frame: the game may move it.
    if (BattleCenter* bc = battleCenter.get()) return bc->transform().position();
    return home_;
}

void EnemyAircraft::Update() {
    const Vec3 c = centre();
    const Vec3 at = transform().position();
    Object* target = runtime().FindWithTag(targetTag);
    attacking = false;
    if (target) {
        const Vec3 tp = target->transform().position();
        // Range is measured in three dimensions from the aircraft, but the battle area is a flat
        // circle, so the player's height does not take it outside.
        attacking = math::Distance(tp, at) <= attackRange &&
                    glm::length(Vec2(tp.x - c.x, tp.z - c.z)) <= battleRadius;
    }
    if (attacking) {
        aimPoint = target->transform().position();
    } else {
        const float a = phase_ + orbitSpeed * Time::time();
        aimPoint = c + Vec3(std::cos(a) * orbitRadius, orbitHeight, std::sin(a) * orbitRadius);
    }
    // Applies to the attack point as well as the orbit, so a player below the marker is approached
    // at the marker's height.
    if (BattleCenter* bc = battleCenter.get(); bc && bc->FixedFloor)
        aimPoint.y = std::max(aimPoint.y, c.y);
    if (auto* f = GetComponent<FlightModel>()) f->autoTarget = aimPoint;
    if (!attacking) return;
    // The firing angle uses the player's real position, not the raised aim point.
    const Vec3 to = target->transform().position() - at;
    if (glm::length(to) < 1e-3f) return;
    // Rounding can push the dot product just past 1, where acos gives NaN, hence the clamp.
    const float off = glm::degrees(
        std::acos(math::Clamp(glm::dot(glm::normalize(to), transform().forward()), -1, 1)));
    if (off > fireAngle) return;
    for (auto& l : launchers)
        if (Launcher* w = l.get(); w && w->isActiveAndEnabled()) w->Shoot();
}

}  // namespace sky
