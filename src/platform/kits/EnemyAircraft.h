#pragma once
// An enemy aircraft: flies its flight model on autopilot, circling the battle centre (the first
// BattleCenter in the scene, taken when it starts) and attacking the player inside the battle
// area. It fires its enabled launchers (their munitions are "EnemyBullet"s) when the player is
// in front of it.
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/kits/BattleCenter.h"
#include "platform/kits/FlightModel.h"
#include "platform/kits/Launcher.h"

namespace sky {

class EnemyAircraft : public Component {
    SKY_COMPONENT(EnemyAircraft)
public:
    std::string targetTag = "Player";
    float speed = 30.f;          // cruise speed given to the flight model
    float battleRadius = 200.f;  // the area around the centre where it attacks
    float attackRange = 150.f;
    float orbitRadius = 80.f;
    float orbitHeight = 40.f;              // above the centre
    float orbitSpeed = 0.3f;               // radians per second
    float fireAngle = 12.f;                // degrees off the nose
    std::vector<Ref<Launcher>> launchers;  // found among the children when empty
    void fields(FieldVisitor& v) override {
        v.field("targetTag", targetTag);
        v.field("speed", speed);
        v.field("battleRadius", battleRadius);
        v.field("attackRange", attackRange);
        v.field("orbitRadius", orbitRadius);
        v.field("orbitHeight", orbitHeight);
        v.field("orbitSpeed", orbitSpeed);
        v.field("fireAngle", fireAngle);
        v.field("launchers", launchers);
        v.state("battleCenter", battleCenter);
        v.state("aimPoint", aimPoint);
        v.state("attacking", attacking);
    }
    void Start() override;
    void Update() override;
    Vec3 centre() const;

    Ref<BattleCenter> battleCenter;
    Vec3 aimPoint{0, 0, 0};
    bool attacking = false;

private:
    Vec3 home_{0, 0, 0};
    float phase_ = 0;
};

}  // namespace sky
