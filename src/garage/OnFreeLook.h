#pragma once
// Switches the garage rig back on at the next press after a menu switched it off.
#include "platform/core/Object.h"
#include "platform/input/Input.h"

namespace skyshift {
using namespace sky;

class OnFreeLook : public Component {
    SKY_COMPONENT(OnFreeLook)
public:
    Touch touch;

    void fields(FieldVisitor& v) override {
        v.state("touchFingerId", touch.fingerId);
        v.state("touchPosition", touch.position);
    }
    void Update() override;
};

}  // namespace skyshift
