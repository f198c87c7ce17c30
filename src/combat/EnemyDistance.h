#pragma once
// The range gate of an enemy's weapon: its launcher works only while the player is closer than
// 50.
#include "platform/core/Object.h"
#include "platform/kits/Launcher.h"

namespace skyshift {
using namespace sky;

class EnemyDistance : public Component {
    SKY_COMPONENT(EnemyDistance)
public:
    float dist = 0.f;
    Ref<Launcher> wp;
    void fields(FieldVisitor& v) override {
        v.state("dist", dist);
        v.state("wp", wp);
    }
    void Start() override;
    void Update() override;

    static constexpr float kRange = 50.f;
};

}  // namespace skyshift
