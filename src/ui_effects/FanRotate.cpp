/*
 * Each Update adds one fixed turn about a local axis, so a speed of 6 at 60 fps makes one
 * revolution per second.
 */
#include "ui_effects/FanRotate.h"

#include "platform/core/Registry.h"

namespace skyshift {

void FanRotate::Update() {
    switch (RotateAxis) {
        case Axis::Y:
            transform().Rotate({0.f, speed, 0.f}, Space::Self);
            break;
        case Axis::Z:
            transform().Rotate({0.f, 0.f, speed}, Space::Self);
            break;
        // Axis::X lands here, as would a value outside the enum.
        default:
            transform().Rotate({speed, 0.f, 0.f}, Space::Self);
            break;
    }
}

SKY_REGISTER_COMPONENT(FanRotate);

}  // namespace skyshift
