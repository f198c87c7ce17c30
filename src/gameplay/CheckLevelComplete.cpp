/*
 * Entering the zone with a "LifterPoint" object only logs; the win goes through CallLevelComplete,
 * which needs the mission controller to have set gamePlayScript in its Awake.
 */
#include "gameplay/CheckLevelComplete.h"

#include "gameplay/PT07GamePlay.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/ui/Operations.h"

namespace skyshift {

void CheckLevelComplete::OnTriggerEnter(Object& other) {
    if (other.CompareTag("LifterPoint")) sky::log::Info("complete");
}

void CheckLevelComplete::CallLevelComplete() {
    PT07GamePlay::gamePlayScript->LevelComplete();
}

SKY_REGISTER_COMPONENT(CheckLevelComplete);
SKY_OPERATION(CheckLevelComplete, CallLevelComplete);
SKY_OPERATION(CheckLevelComplete, CheckForComplete);

}  // namespace skyshift
