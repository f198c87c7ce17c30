/*
 * Pushes the object's own Rigidbody along +Y once, in Start, with no per-frame work afterwards.
 */
#include "combat/AddForceTraffic.h"

#include "platform/core/Registry.h"
#include "platform/physics/Rigidbody.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(AddForceTraffic);

void AddForceTraffic::Start() {
    Ref<Rigidbody>(GetComponent<Rigidbody>())->AddForce({0, kUpwardForce, 0});
}

}  // namespace skyshift
