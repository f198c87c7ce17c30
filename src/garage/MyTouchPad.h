#pragma once
// A drag-orbit camera: horizontal drags turn it around its target, vertical drags pitch it
// within limits; the look-at keeps the target framed.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class MyTouchPad : public Component {
    SKY_COMPONENT(MyTouchPad)
public:
    Ref<Object> target;
    float orbitXSpeed = 0.f;
    float orbitYSpeed = 0.f;
    float minOrbitY = 0.f;
    float maxOrbitY = 0.f;
    float orbitY = 0.f;
    float orbitX = 0.f;
    Quat currentRotation{1, 0, 0, 0};
    Quat wantedRotation{1, 0, 0, 0};

    void fields(FieldVisitor& v) override {
        v.field("target", target);
        v.field("orbitXSpeed", orbitXSpeed);
        v.field("orbitYSpeed", orbitYSpeed);
        v.field("minOrbitY", minOrbitY);
        v.field("maxOrbitY", maxOrbitY);
        v.state("orbitY", orbitY);
        v.state("orbitX", orbitX);
        v.state("currentRotation", currentRotation);
        v.state("wantedRotation", wantedRotation);
    }
    void OnDrag(const PointerEvent& e) override;
    void ORBIT();
};

}  // namespace skyshift
