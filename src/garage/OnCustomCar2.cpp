/*
 * Registers the OnCustomCar2 component, which adds its key to OnCustomCar.
 */
#include "garage/OnCustomCar2.h"

#include "platform/core/Registry.h"

namespace skyshift {
SKY_REGISTER_COMPONENT(OnCustomCar2);
}  // namespace skyshift
