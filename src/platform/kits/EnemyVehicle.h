#pragma once
// A ground enemy (tagged "Enemy" in the scene): drives toward the player, holds off at a
// distance, and fires its enabled launchers when the player is in range and ahead.
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/kits/Launcher.h"

namespace sky {

class EnemyVehicle : public Component {
    SKY_COMPONENT(EnemyVehicle)
public:
    std::string targetTag = "Player";
    float speed = 8.f;
    float stopDistance = 25.f;
    float attackRange = 60.f;
    float turnRate = 90.f;  // degrees per second
    float fireAngle = 15.f;
    std::vector<Ref<Launcher>> launchers;  // found among the children when empty
    void fields(FieldVisitor& v) override {
        v.field("targetTag", targetTag);
        v.field("speed", speed);
        v.field("stopDistance", stopDistance);
        v.field("attackRange", attackRange);
        v.field("turnRate", turnRate);
        v.field("fireAngle", fireAngle);
        v.field("launchers", launchers);
    }
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
};

}  // namespace sky
