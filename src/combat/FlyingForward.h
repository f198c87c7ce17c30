#pragma once
// The on-screen forward button: cruise at `speed` while it is pressed.
#include "platform/core/Object.h"
#include "platform/kits/FlightModel.h"

namespace skyshift {
using namespace sky;

class FlyingForward : public Component {
    SKY_COMPONENT(FlyingForward)
public:
    Ref<FlightModel> flight;
    float speed = 0.f;
    void fields(FieldVisitor& v) override {
        v.field("flight", flight);
        v.field("speed", speed);
    }
    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
};

}  // namespace skyshift
