/*
 * Tracks whether the control is held; with pressState set, a press scales it to 0.9 and a release
 * sets scale 1, whatever its scale was before.
 */
#include "combat/PointerDownCheck.h"

#include "platform/core/Registry.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(PointerDownCheck);

void PointerDownCheck::Awake() {
    slider = GetComponent<Slider>();
}

void PointerDownCheck::OnPointerDown(const PointerEvent&) {
    pressing = true;
    if (pressState) transform().SetLocalScale({0.9f, 0.9f, 1.f});
}

void PointerDownCheck::OnPointerUp(const PointerEvent&) {
    pressing = false;
    if (pressState) transform().SetLocalScale({1.f, 1.f, 1.f});
    if (Slider* s = slider.get()) s->SetValue(0.5f);
}

}  // namespace skyshift
