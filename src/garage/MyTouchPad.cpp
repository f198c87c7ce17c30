#include "garage/MyTouchPad.h"

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(MyTouchPad);

void MyTouchPad::OnDrag(const PointerEvent& e) {
    // Screen y grows downward; the movement is taken with up positive, so dragging up lowers
    // orbitY.
    const float upward = -e.delta.y;
    orbitX += e.delta.x * orbitXSpeed * 0.02f;
    orbitY += upward * orbitYSpeed * -0.02f;
    ORBIT();
}

void MyTouchPad::ORBIT() {
    orbitY = math::Clamp(orbitY, minOrbitY, maxOrbitY);
    wantedRotation = transform().rotation() * glm::angleAxis(glm::radians(orbitX), math::Up) *
                     glm::angleAxis(glm::radians(orbitY), math::Right);
    // Normalised linear blend, taking the short way round.
    const float k = math::Clamp01(Time::deltaTime() * 3.f);
    Quat to = wantedRotation;
    if (glm::dot(currentRotation, to) < 0) to = -to;
    currentRotation = glm::normalize(currentRotation * (1.f - k) + to * k);
    transform().LookAt(target.need("MyTouchPad.target")->transform());
    const Vec3 own = transform().eulerAngles();
    transform().SetEulerAngles({math::EulerAngles(currentRotation).x, own.y, own.z});
}

}  // namespace skyshift
