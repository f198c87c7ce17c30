/*
 * Registers the component; its header chooses slot and material tables.
 */
#include "garage/DummyModels3.h"

#include "platform/core/Registry.h"

namespace skyshift {
SKY_REGISTER_COMPONENT(DummyModels3);
}  // namespace skyshift
