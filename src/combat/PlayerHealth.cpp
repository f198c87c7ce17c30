/*
 * Only registers PlayerHealth and defines no methods for it.
 */
#include "combat/PlayerHealth.h"

#include "platform/core/Registry.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(PlayerHealth);

}  // namespace skyshift
