#pragma once
// Three dots (children 0, 1 and 2) that count up one, two, three and start again, one change
// every 0.3 s. Child 0 stays as the scene set it.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class LoadingDots : public Component {
    SKY_COMPONENT(LoadingDots)
public:
    static constexpr float kStep = 0.3f;

    void fields(FieldVisitor& v) override { v.state("counter", counter); }
    void Start() override;
    void Load();

private:
    int counter = 0;
};

}  // namespace skyshift
