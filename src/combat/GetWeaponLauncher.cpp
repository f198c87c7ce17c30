/*
 * Only registers the holder; nothing here sets wp.
 */
#include "combat/GetWeaponLauncher.h"

#include "platform/core/Registry.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(GetWeaponLauncher);

}  // namespace skyshift
