#pragma once
// A zone in which the player's weapon homes in on targets.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class PlayerCheck : public Component {
    SKY_COMPONENT(PlayerCheck)
public:
    void OnTriggerStay(Object& other) override;
    void OnTriggerExit(Object& other) override;

private:
    void SetHoming(bool on);
};

}  // namespace skyshift
