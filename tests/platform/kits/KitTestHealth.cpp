/*
 * Registers KitTestHealth so that scene JSON can name it as a type.
 */
#include "KitTestHealth.h"

#include "platform/core/Registry.h"

namespace sky::testing {
SKY_REGISTER_COMPONENT(KitTestHealth);
}
