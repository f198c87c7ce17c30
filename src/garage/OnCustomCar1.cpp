/*
 * Registers the OnCustomCar1 component, which adds its key to OnCustomCar.
 */
#include "garage/OnCustomCar1.h"

#include "platform/core/Registry.h"

namespace skyshift {
SKY_REGISTER_COMPONENT(OnCustomCar1);
}  // namespace skyshift
