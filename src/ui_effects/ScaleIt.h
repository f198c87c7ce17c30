#pragma once
// Pops its object in whenever it becomes active and hides it again 4 seconds later.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class ScaleIt : public Component {
    SKY_COMPONENT(ScaleIt)
public:
    static constexpr Vec3 kShown{0.8f, 0.4f, 1.f};
    // Zero width, so the next activation grows it again.
    static constexpr Vec3 kHidden{0.f, 0.4f, 0.f};

    void OnEnable() override;
    void OnDisable() override;
    void FalseIt();
};

}  // namespace skyshift
