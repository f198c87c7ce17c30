#pragma once
// Gives one model its own copy of its material in the shared body colour of Manager.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class AssignCarColor : public Component {
    SKY_COMPONENT(AssignCarColor)
public:
    void Start() override;
};

}  // namespace skyshift
