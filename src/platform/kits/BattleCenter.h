#pragma once
// The marker that anchors the area where enemy aircraft fight. With FixedFloor on they never aim
// below its height.
#include "platform/core/Object.h"

namespace sky {

class BattleCenter : public Component {
    SKY_COMPONENT(BattleCenter)
public:
    bool FixedFloor = true;
    void fields(FieldVisitor& v) override { v.field("FixedFloor", FixedFloor); }
};

}  // namespace sky
