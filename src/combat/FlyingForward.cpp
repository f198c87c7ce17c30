/*
 * Sets cruiseSpeed only on the press and release events; PlayerController::Update writes the same
 * FlightModel field every frame it is active.
 */
#include "combat/FlyingForward.h"

#include "platform/core/Registry.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(FlyingForward);

void FlyingForward::OnPointerDown(const PointerEvent&) {
    flight->cruiseSpeed = speed;
}

void FlyingForward::OnPointerUp(const PointerEvent&) {
    flight->cruiseSpeed = 0.f;
}

}  // namespace skyshift
