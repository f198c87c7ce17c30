#pragma once
// Shows the vehicle's "Particles" child only while the vehicle moves.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class ParticlesOnOff : public Component {
    SKY_COMPONENT(ParticlesOnOff)
public:
    static constexpr float kMovingSpeed = 0.5f;

    void fields(FieldVisitor& v) override { v.state("p", p); }
    void Start() override;
    void Update() override;

private:
    Ref<Object> p;
};

}  // namespace skyshift
