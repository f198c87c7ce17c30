#pragma once
// On the player's vehicle: water loses the mission; a finish zone wins it after the finish
// camera has circled the vehicle for six seconds (the mission controller keeps that call, so it
// runs even if the vehicle is destroyed meanwhile).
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
