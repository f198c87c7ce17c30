/*
 * Activation starts a scale tween and the hide timer together; deactivation, timed or not, resets
 * the scale for the next tween.
 */
#include "ui_effects/ScaleIt.h"

#include "platform/core/Registry.h"
#include "platform/tween/Tween.h"

namespace skyshift {

void ScaleIt::OnEnable() {
    // OutBack overshoots kShown slightly before settling on it.
    Tween::Scale(gameObject(), kShown, 1.f).SetEase(Ease::OutBack).SetLoop(Loop::None);
    Invoke(
        4.f, [this] { FalseIt(); }, "FalseIt");
}

void ScaleIt::OnDisable() {
    transform().SetLocalScale(kHidden);
}

void ScaleIt::FalseIt() {
    gameObject().SetActive(false);
}

SKY_REGISTER_COMPONENT(ScaleIt);

}  // namespace skyshift
