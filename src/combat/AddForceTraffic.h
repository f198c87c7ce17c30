#pragma once
// A traffic wreck: thrown upward once when it appears.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class AddForceTraffic : public Component {
    SKY_COMPONENT(AddForceTraffic)
public:
    void Start() override;

    static constexpr float kUpwardForce = 60000.f;
};

}  // namespace skyshift
