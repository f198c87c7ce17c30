#pragma once
// One weapon: clones its munition at the muzzle. Fire rate, ammunition and reload; with homing on
// it locks onto the nearest target in a forward cone and hands it to each munition. Aiming,
// lock-on and reloading happen in its frame step, so a disabled launcher does none of them: asked
// to fire, it fires straight ahead at nothing, while its ammunition lasts.
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace sky {

class Launcher : public Component {
    SKY_COMPONENT(Launcher)
public:
    Ref<Object> munition;   // template of the projectile (carries a Munition)
    Ref<Object> muzzle;     // where munitions appear; this object when empty
    Ref<Object> owner;      // the shooter; the nearest parent with a health component when empty
    float fireRate = 0.2f;  // seconds between shots
    int ammoMax = 0;        // 0: no magazine, fires for ever
    int ammo = 0;
    float reloadTime = 2.f;
    bool homing = false;     // lock-on switch
    float lockAngle = 30.f;  // half-angle of the forward cone, degrees
    float lockRange = 400.f;
    std::vector<std::string> targetTags{"Enemy"};
    bool aimAtTarget = false;  // turn the launcher toward its target

    void fields(FieldVisitor& v) override {
        v.field("munition", munition);
        v.field("muzzle", muzzle);
        v.field("owner", owner);
        v.field("fireRate", fireRate);
        v.field("ammoMax", ammoMax);
        v.field("ammo", ammo);
        v.field("reloadTime", reloadTime);
        v.field("homing", homing);
        v.field("lockAngle", lockAngle);
        v.field("lockRange", lockRange);
        v.field("targetTags", targetTags);
        v.field("aimAtTarget", aimAtTarget);
        v.state("target", target);
        v.state("reloading", reloading);
        v.state("shots", shots);
    }

    void Start() override;
    void Update() override;
    void OnDisable() override { target.reset(); }

    // Fires one munition if the rate and the magazine allow. Returns the clone, or nullptr.
    Object* Shoot();
    // The nearest target in the cone, or nullptr.
    Object* FindTarget() const;
    Object* shooter() const;

    Ref<Object> target;
    bool reloading = false;
    int shots = 0;

private:
    float nextShot_ = 0;
    float reloadLeft_ = 0;
};

}  // namespace sky
