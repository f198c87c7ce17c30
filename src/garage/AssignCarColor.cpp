/*
 * Paints the model once, in Start, with Manager's bodyMainColor; the component does not pick up a
 * later change of that colour.
 */
#include "garage/AssignCarColor.h"

#include "platform/core/Registry.h"
#include "platform/render/Renderers.h"
#include "progress/Manager.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(AssignCarColor);

void AssignCarColor::Start() {
    Ref<MeshRenderer> mesh = GetComponent<MeshRenderer>();
    mesh.need("MeshRenderer of the model")->material().color = Manager::Instance().bodyMainColor;
}

}  // namespace skyshift
