/*
 * Steps sideways along the camera's own axis and turns back to the target each frame, which bends
 * the path into a circle.
 */
#include "garage/CameraRotateEffect.h"

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(CameraRotateEffect);

void CameraRotateEffect::Start() {
    stop = false;
    Invoke(
        kPullBackSeconds, [this] { StopIt(); }, "StopIt");
}

void CameraRotateEffect::Update() {
    const float dt = Time::deltaTime();
    transform().Translate({speed * dt, 0, 0}, Space::Self);
    // Backing away for 4.2 s at 1.05 units per second adds about 4.4 units of distance.
    if (!stop) transform().Translate({0, 0, -kPullBackSpeed * dt}, Space::Self);
    transform().LookAt(target.need("CameraRotateEffect.target")->transform());
}

}  // namespace skyshift
