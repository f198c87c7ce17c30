/*
 * Only registers the marker, which has no behaviour of its own.
 */
#include "combat/Plane_Player.h"

#include "platform/core/Registry.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(Plane_Player);

}  // namespace skyshift
