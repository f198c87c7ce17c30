#pragma once
// Shows the coin balance in its object's Text, every frame (the custom garage's balance).
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class CoinsDisplay : public Component {
    SKY_COMPONENT(CoinsDisplay)
public:
    void Update() override;
};

}  // namespace skyshift
