#pragma once
// A health component for the kit tests, standing in for the game's.
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/kits/Health.h"

namespace sky::testing {

class KitTestHealth : public Component, public IHealth {
    SKY_COMPONENT(KitTestHealth)
public:
    int HP = 100;
    bool destroyOnDeath = true;
    std::vector<std::string> killers;  // one per hit
    void fields(FieldVisitor& v) override {
        v.field("HP", HP);
        v.field("destroyOnDeath", destroyOnDeath);
    }
    void ApplyDamage(int damage, Object* killer) override {
        if (HP <= 0) return;
        HP -= damage;
        killers.push_back(killer ? killer->name() : "none");
        if (HP <= 0 && destroyOnDeath) runtime().Destroy(gameObject());
    }
    int hitPoints() const override { return HP; }
};

}  // namespace sky::testing
