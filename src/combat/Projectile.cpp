/*
 * Registers the Projectile component type, which adds no behaviour here.
 */
#include "combat/Projectile.h"

#include "platform/core/Registry.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(Projectile);

}  // namespace skyshift
