/*
 * Rotates its object toward Target in LateUpdate, and leaves it alone while there is no target.
 */
#include "gameplay/LookAtTargetController.h"

#include "platform/core/Registry.h"
#include "platform/core/Time.h"

namespace skyshift {

void LookAtTargetController::LateUpdate() {
    Object* target = Target.get();
    if (!target) return;
    if (!smooth) {
        transform().LookAt(target->transform());
        return;
    }
    const Vec3 along = target->transform().position() - transform().position();
    if (glm::length(along) < 1e-6f) return;  // on the target: no direction to turn to
    const Quat toward = math::LookRotation(along);
    // Each frame covers a share of the remaining turn: damping 6 at 0.02 s gives 0.12.
    transform().SetRotation(
        math::Slerp(transform().rotation(), toward, Time::deltaTime() * damping));
}

SKY_REGISTER_COMPONENT(LookAtTargetController);

}  // namespace skyshift
