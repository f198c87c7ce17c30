#pragma once
// The death hook of an enemy: a kill by the player counts toward the mission's target, shows the
// new count and a score popup, pays 30 coins and asks the mission controller whether the target
// is met. Kills by anything else (friendly fire, a shooter already gone) count nothing.
#include "combat/FlightOnDead.h"

namespace skyshift {

class EnemyDead : public FlightOnDead {
    SKY_COMPONENT(EnemyDead)
public:
    void OnDead(Object* killer) override;

    static constexpr int kCoins = 30;

    // Adds to the saved coin balance; a balance at the top of the integer range stays there.
    static void PayCoins(int amount);
};

}  // namespace skyshift
