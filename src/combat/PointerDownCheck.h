#pragma once
// Press feedback for an on-screen control: it shrinks while held (with pressState), and a
// slider used as a control springs back to the middle when released.
#include "platform/core/Object.h"
#include "platform/ui/Image.h"

namespace skyshift {
using namespace sky;

class PointerDownCheck : public Component {
    SKY_COMPONENT(PointerDownCheck)
public:
    Ref<Slider> slider;
    bool pressing = false;
    bool pressState = false;
    void fields(FieldVisitor& v) override {
        v.field("pressState", pressState);
        v.state("slider", slider);
        v.state("pressing", pressing);
    }
    void Awake() override;
    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnPress(bool isPressed) { pressing = isPressed; }
};

}  // namespace skyshift
