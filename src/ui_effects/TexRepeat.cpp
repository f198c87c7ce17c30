/*
 * The offset comes from total time instead of being accumulated, so a speed of 0.5 gives 1.0 at 2
 * seconds whatever the frame rate.
 */
#include "ui_effects/TexRepeat.h"

#include "platform/core/Registry.h"
#include "platform/core/Time.h"

namespace skyshift {

void TexRepeat::Start() {
    mat = GetComponent<MeshRenderer>();
    // Called for its effect alone: it gives the renderer its own material before scrolling begins.
    if (mat) mat->material();
}

void TexRepeat::Update() {
    mat.need("the MeshRenderer of the scrolling texture")
        ->material()
        .SetTextureOffset("_MainTex", {speed * Time::time(), 0.f});
}

SKY_REGISTER_COMPONENT(TexRepeat);

}  // namespace skyshift
