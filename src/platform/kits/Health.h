#pragma once
// What the kit's weapons know of a vehicle's hit points. The game's health component implements
// it; the kit never sees game code.
#include "platform/core/Object.h"

namespace sky {

class IHealth {
public:
    virtual ~IHealth() = default;
    virtual void ApplyDamage(int damage, Object* killer) = 0;
    virtual int hitPoints() const = 0;
};

// The health of an object: its own, or that of the nearest parent that has one.
IHealth* FindHealth(Object& object);

}  // namespace sky
