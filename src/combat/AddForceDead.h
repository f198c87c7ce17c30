#pragma once
// A kill-counting wreck: when it appears it counts one kill, pays 50 coins with two score
// popups, asks for the completion check, is thrown upward, and takes the lock-on off the
// player's weapon.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class AddForceDead : public Component {
    SKY_COMPONENT(AddForceDead)
public:
    void Start() override;

    static constexpr int kCoins = 50;
    static constexpr float kUpwardForce = 60000.f;
};

}  // namespace skyshift
