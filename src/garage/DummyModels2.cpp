/*
 * Registers the DummyModels2 component and defines nothing else here.
 */
#include "garage/DummyModels2.h"

#include "platform/core/Registry.h"

namespace skyshift {
SKY_REGISTER_COMPONENT(DummyModels2);
}  // namespace skyshift
