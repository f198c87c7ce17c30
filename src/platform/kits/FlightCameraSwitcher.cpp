/*
 * Steps an index through the camera list and enables the camera it selects, disabling the others.
 */
#include "platform/kits/FlightCameraSwitcher.h"

#include "platform/core/Registry.h"

namespace sky {

SKY_REGISTER_COMPONENT(FlightCameraSwitcher);

void FlightCameraSwitcher::SwitchCameras() {
    if (cameras.empty()) return;
    index = (index + 1) % static_cast<int>(cameras.size());
    Apply();
}

void FlightCameraSwitcher::Apply() {
    const int n = static_cast<int>(cameras.size());
    if (n == 0) return;
    // The index is an exposed field, so a value outside the list falls back to the first camera.
    if (index < 0 || index >= n) index = 0;
    for (int i = 0; i < n; ++i)
        if (Camera* c = cameras[static_cast<std::size_t>(i)].get()) c->SetEnabled(i == index);
}

}  // namespace sky
