/*
 * Registers the SpecsModel1 component and holds no other code.
 */
#include "garage/SpecsModel1.h"

#include "platform/core/Registry.h"

namespace skyshift {
SKY_REGISTER_COMPONENT(SpecsModel1);
}  // namespace skyshift
