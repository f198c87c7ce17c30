/*
 * Two delayed calls schedule each other, so once Start shows the mesh the blinking sustains
 * itself, with a full cycle of 0.5 + 0.5 = 1 second.
 */
#include "ui_effects/BlinkEffect.h"

#include "platform/core/Registry.h"
#include "platform/render/Renderers.h"

namespace skyshift {

void BlinkEffect::Start() {
    MeshOn();
}

void BlinkEffect::MeshOn() {
    SetMesh(true);
    Invoke(
        0.5f, [this] { MeshOff(); }, "MeshOff");
}

void BlinkEffect::MeshOff() {
    SetMesh(false);
    Invoke(
        0.5f, [this] { MeshOn(); }, "MeshOn");
}

void BlinkEffect::SetMesh(bool on) {
    Require<MeshRenderer>().SetEnabled(on);
}

SKY_REGISTER_COMPONENT(BlinkEffect);

}  // namespace skyshift
