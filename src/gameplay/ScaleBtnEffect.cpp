#include "gameplay/ScaleBtnEffect.h"

#include "platform/core/Registry.h"
#include "platform/tween/Tween.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(ScaleBtnEffect);

// Start runs once, the first time the component is enabled and active: exactly when the pulse
// begins.
void ScaleBtnEffect::Start() {
    Tween::Scale(gameObject(), targetScale, 0.5f).SetLoop(Loop::PingPong).SetEase(Ease::OutElastic);
}

}  // namespace skyshift
