#pragma once
// A button's pulse: from the first time the component is enabled, its object scales to
// targetScale and back without end. Disabling the component does not stop the pulse; whoever
// stops it cancels the object's tweens and resets its scale.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class ScaleBtnEffect : public Component {
    SKY_COMPONENT(ScaleBtnEffect)
public:
    Vec3 targetScale{1, 1, 1};

    void fields(FieldVisitor& v) override { v.field("targetScale", targetScale); }
    void Start() override;
};

}  // namespace skyshift
