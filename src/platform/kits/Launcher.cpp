/*
 * Turns firing requests into munition clones. Update runs the reload first, then the lock, then
 * the aim, and Shoot uses the ammunition and target that Update left. The magazine, and with it
 * reloading, counts only while ammoMax is above zero.
 */
#include "platform/kits/Launcher.h"

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/kits/Health.h"
#include "platform/kits/Munition.h"

namespace sky {

SKY_REGISTER_COMPONENT(Launcher);

void Launcher::Start() {
    // A starting count above zero is kept, and a reload already under way is left to Update.
    if (ammoMax > 0 && ammo <= 0 && !reloading) ammo = ammoMax;
}

Object* Launcher::shooter() const {
    if (Object* o = owner.get()) return o;
    for (Object* o = &gameObject(); o; o = o->parent())
        if (o->GetComponent<IHealth>()) return o;
    // No owner and no health anywhere above: the topmost object stands as the shooter.
    Object* root = &gameObject();
    while (root->parent()) root = root->parent();
    return root;
}

Object* Launcher::FindTarget() const {
    const Transform& t = transform();
    const Vec3 from = t.position(), fwd = t.forward();
    const float cosLimit = std::cos(glm::radians(lockAngle));
    const Object* self = shooter();
    Object* best = nullptr;
    // Starting at the range limit lets one comparison reject both what is too far and what is
    // farther than the best so far.
    float bestDist = lockRange;
    for (const auto& tag : targetTags)
        for (Object* o : runtime().FindObjectsWithTag(tag)) {
            if (o == self) continue;
            const Vec3 to = o->transform().position() - from;
            const float d = glm::length(to);
            // The lower bound keeps the division below from a zero length.
            if (d > bestDist || d < 1e-4f) continue;
            // A lockAngle of 30 gives a limit of 0.866; a target 45 degrees off the nose scores
            // 0.707 and is skipped.
            if (glm::dot(to / d, fwd) < cosLimit) continue;
            best = o;
            bestDist = d;
        }
    return best;
}

void Launcher::Update() {
    if (ammoMax > 0 && ammo <= 0) {
        if (!reloading) {
            reloading = true;
            reloadLeft_ = reloadTime;
        }
        reloadLeft_ -= Time::deltaTime();
        if (reloadLeft_ <= 0) {
            reloading = false;
            ammo = ammoMax;
        }
    }
    if (!homing) {
        target.reset();
    } else {
        // Keep a lock while it stays in range and in the cone; otherwise take the nearest.
        Object* keep = target.get();
        if (keep && (!keep->activeInHierarchy() || std::find(targetTags.begin(), targetTags.end(),
                                                             keep->tag()) == targetTags.end()))
            keep = nullptr;
        target = FindTarget();
        if (!target && keep) target.reset();
    }
    if (aimAtTarget && target) transform().LookAt(target->transform().position());
}

Object* Launcher::Shoot() {
    Object* tpl = munition.get();
    // Without a template nothing is spent: ammunition, shot count and rate timer stay as they
    // were.
    if (!tpl) return nullptr;
    const float now = Time::time();
    if (now < nextShot_) return nullptr;
    if (ammoMax > 0 && ammo <= 0) return nullptr;
    // Counted from this shot, not from when it was due, so a late call earns no burst: with 0.2 s,
    // a shot at 1.05 allows the next at 1.25.
    nextShot_ = now + fireRate;
    if (ammoMax > 0) --ammo;
    ++shots;
    const Transform& at = muzzle ? muzzle->transform() : transform();
    Object& shot = runtime().Instantiate(*tpl, at.position(), at.rotation());
    shot.SetActive(true);  // templates kept inactive in the scene come out live
    if (auto* m = shot.GetComponent<Munition>()) {
        m->shooter = shooter();
        // A disabled launcher has no lock: its munitions fly straight.
        m->target = isActiveAndEnabled() && homing ? target : Ref<Object>();
    }
    return &shot;
}

}  // namespace sky
