/*
 * The empty default lets a vehicle carry the hook without any effect.
 */
#include "combat/FlightOnDead.h"

#include "platform/core/Registry.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(FlightOnDead);

void FlightOnDead::OnDead(Object* /*killer*/) {}

}  // namespace skyshift
