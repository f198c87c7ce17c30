#pragma once
// Hides its object 4 seconds after every activation.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class FalseThis : public Component {
    SKY_COMPONENT(FalseThis)
public:
    void OnEnable() override;
    void FalseIt();
};

}  // namespace skyshift
