/*
 * Loads the scene at index 0 when a button calls the registered LoadScene operation.
 */
#include "menus/MiniGameIndex.h"

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Operations.h"

namespace skyshift {

void MiniGameIndex::LoadScene() {
    runtime().LoadScene(0);
}

SKY_REGISTER_COMPONENT(MiniGameIndex);
SKY_OPERATION(MiniGameIndex, LoadScene);

}  // namespace skyshift
