#pragma once
// Puts a car back on the garage floor (height 1.3) whenever it is hidden, so it shows there next
// time.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class SetCarPos : public Component {
    SKY_COMPONENT(SetCarPos)
public:
    static constexpr float kFloorHeight = 1.3f;
    void OnDisable() override {
        const Vec3 p = transform().position();
        transform().SetPosition({p.x, kFloorHeight, p.z});
    }
};

}  // namespace skyshift
