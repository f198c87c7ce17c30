#pragma once
// On the player's vehicle: water loses the mission; a finish zone wins it after the finish
// camera has circled the vehicle for six seconds.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class CollisionScript : public Component {
    SKY_COMPONENT(CollisionScript)
public:
    static constexpr float kFinishSeconds = 6.f;

    void OnTriggerEnter(Object& other) override;
    void CallLevelComplete();
};

}  // namespace skyshift
