#pragma once
// A target the player taps (or clicks): each tap deals a random 0 to 99 damage.
#include "combat/Enemy.h"

namespace skyshift {

class Block : public Enemy {
    SKY_COMPONENT(Block)
public:
    void Update() override;
    // The tap itself, once the pointer was found on the block's collider.
    void OnTapped();

    static constexpr int kMaxDamageExclusive = 100;
};

}  // namespace skyshift
