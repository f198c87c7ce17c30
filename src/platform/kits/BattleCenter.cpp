/*
 * Registers the battle-area marker component, whose members all sit in its header.
 */
#include "platform/kits/BattleCenter.h"

#include "platform/core/Registry.h"

namespace sky {
SKY_REGISTER_COMPONENT(BattleCenter);
}
