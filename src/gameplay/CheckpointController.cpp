/*
 * Start hides the whole list and shows entry 0; after that, each activation of the current
 * checkpoint calls CheckpointActivated, which moves on or ends the route. The handler is attached
 * to the current checkpoint alone.
 */
#include "gameplay/CheckpointController.h"

#include "platform/core/Registry.h"

namespace skyshift {

void CheckpointController::Start() {
    if (CheckpointsList.empty()) return;
    for (auto& c : CheckpointsList)
        c.need("a checkpoint of CheckpointsList")->gameObject().SetActive(false);
    CheckpointId = 0;
    SetCurrentCheckpoint(*At(CheckpointsList, 0, "CheckpointsList").need("CheckpointsList[0]"));
}

void CheckpointController::SetCurrentCheckpoint(Checkpoint& checkpoint) {
    if (CurrentCheckpoint) {
        CurrentCheckpoint->gameObject().SetActive(false);
        // This runs from inside the old checkpoint's own callback, which loops over a copy of its
        // handlers, so detaching does not disturb that loop.
        CurrentCheckpoint->CheckpointActivated.Detach(*this);
    }
    CurrentCheckpoint = &checkpoint;
    checkpoint.CheckpointActivated.Attach(*this, [this] { CheckpointActivated(); });
    Arrow.need("Arrow")->Target = &checkpoint.gameObject();
    checkpoint.gameObject().SetActive(true);
}

void CheckpointController::CheckpointActivated() {
    // With three checkpoints, the third activation makes the id 3 and ends the route.
    CheckpointId += 1;
    if (CheckpointId < static_cast<int>(CheckpointsList.size())) {
        SetCurrentCheckpoint(*At(CheckpointsList, CheckpointId, "CheckpointsList")
                                  .need("a checkpoint of CheckpointsList"));
        return;
    }
    Checkpoint& last = *CurrentCheckpoint.need("CurrentCheckpoint");
    last.gameObject().SetActive(false);
    last.CheckpointActivated.Detach(*this);
    Arrow.need("Arrow")->gameObject().SetActive(false);
}

SKY_REGISTER_COMPONENT(CheckpointController);

}  // namespace skyshift
