/*
 * Registers the component; its slot and material tables are chosen in the header.
 */
#include "garage/DummyModels.h"

#include "platform/core/Registry.h"

namespace skyshift {
SKY_REGISTER_COMPONENT(DummyModels);
}  // namespace skyshift
