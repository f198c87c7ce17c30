#pragma once
// Turns its object toward a target after every frame step, gradually or at once.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class LookAtTargetController : public Component {
    SKY_COMPONENT(LookAtTargetController)
public:
    Ref<Object> Target;  // what the arrow points at (its transform)
    bool smooth = true;
    float damping = 6.f;

    void fields(FieldVisitor& v) override {
        v.field("Target", Target);
        v.field("smooth", smooth);
        v.field("damping", damping);
    }
    void LateUpdate() override;
};

}  // namespace skyshift
