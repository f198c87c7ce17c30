/*
 * Adds a collider to its runtime's physics system while it is enabled and takes it out when
 * disabled.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Registry.h"
#include "platform/physics/PhysicsSystem.h"

namespace sky {

SKY_REGISTER_COMPONENT(BoxCollider);
SKY_REGISTER_COMPONENT(SphereCollider);
SKY_REGISTER_COMPONENT(CapsuleCollider);

void Collider::OnEnable() {
    PhysicsSystem::Of(runtime()).Add(*this);
}
void Collider::OnDisable() {
    PhysicsSystem::Of(runtime()).Remove(*this);
}

void Collider::Refresh() {
    // Raised even while disabled: re-enabled before the next rebuild, the collider must not match
    // its body's old parts.
    ++version;
    if (isActiveAndEnabled()) PhysicsSystem::Of(runtime()).Changed();
}

}  // namespace sky
