#pragma once
// A route of checkpoints shown one at a time, in order, with a guiding arrow that points at the
// current one; after the last one the arrow goes away.
#include <vector>

#include "gameplay/Checkpoint.h"
#include "gameplay/LookAtTargetController.h"
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class CheckpointController : public Component {
    SKY_COMPONENT(CheckpointController)
public:
    std::vector<Ref<Checkpoint>> CheckpointsList;
    Ref<LookAtTargetController> Arrow;
    Ref<Checkpoint> CurrentCheckpoint;
    int CheckpointId = 0;

    void fields(FieldVisitor& v) override {
        v.field("CheckpointsList", CheckpointsList);
        v.field("Arrow", Arrow);
        v.state("CurrentCheckpoint", CurrentCheckpoint);
        v.state("CheckpointId", CheckpointId);
    }
    void Start() override;

    void SetCurrentCheckpoint(Checkpoint& checkpoint);
    void CheckpointActivated();
};

}  // namespace skyshift
