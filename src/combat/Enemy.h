#pragma once
// A simple damageable target: the damage floats up as text and goes to the log.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class Enemy : public Component {
    SKY_COMPONENT(Enemy)
public:
    int health = 0;
    void fields(FieldVisitor& v) override { v.field("health", health); }

    void Start() override;
    virtual void TakeDamage(int amount);
    virtual void Die();
};

}  // namespace skyshift
