/*
 * Each activation schedules a delayed call that deactivates the object, so showing it again starts
 * another countdown.
 */
#include "ui_effects/FalseThis.h"

#include "platform/core/Registry.h"

namespace skyshift {

void FalseThis::OnEnable() {
    Invoke(
        4.f, [this] { FalseIt(); }, "FalseIt");
}

void FalseThis::FalseIt() {
    gameObject().SetActive(false);
}

SKY_REGISTER_COMPONENT(FalseThis);

}  // namespace skyshift
