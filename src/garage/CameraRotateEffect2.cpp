/*
 * Moves the camera sideways along its own axis, then turns it back to the target, so the steps
 * form a circle.
 */
#include "garage/CameraRotateEffect2.h"

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(CameraRotateEffect2);

void CameraRotateEffect2::Update() {
    transform().Translate({speed * Time::deltaTime(), 0, 0}, Space::Self);
    transform().LookAt(target.need("CameraRotateEffect2.target")->transform());
}

}  // namespace skyshift
