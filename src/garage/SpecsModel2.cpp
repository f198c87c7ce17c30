/*
 * Registers SpecsModel2, the slot 2 applier on carMats and tyreMats.
 */
#include "garage/SpecsModel2.h"

#include "platform/core/Registry.h"

namespace skyshift {
SKY_REGISTER_COMPONENT(SpecsModel2);
}  // namespace skyshift
