#include "garage/OnFreeLook.h"

#include "garage/FreeLookRig.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(OnFreeLook);

void OnFreeLook::Update() {
    if (!Input::GetMouseButtonDown(0)) return;
    if (Input::touchCount() > 0) {
        touch = Input::GetTouch(0);
    } else {
        // A mouse press stands in for the first finger, so the rig comes back on a desktop too.
        touch = Touch{};
        touch.position = Input::mousePosition();
    }
    Ref<FreeLookRig> rig = GetComponent<FreeLookRig>();
    rig.need("FreeLookRig beside OnFreeLook")->SetEnabled(true);
    log::Info("In Touch");
    log::Info("Touch Position : ({:.1f}, {:.1f})", touch.position.x, touch.position.y);
}

}  // namespace skyshift
