/*
 * Registers the SetCarPos component, whose one behaviour is in its header.
 */
#include "garage/SetCarPos.h"

#include "platform/core/Registry.h"

namespace skyshift {
SKY_REGISTER_COMPONENT(SetCarPos);
}  // namespace skyshift
