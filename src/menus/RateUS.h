#pragma once
// Makes the button on its object open the rating page through the advertising facade.
#include "platform/core/Object.h"
#include "platform/ui/Button.h"

namespace skyshift {
using namespace sky;

class RateUS : public Component {
    SKY_COMPONENT(RateUS)
public:
    void fields(FieldVisitor& v) override { v.state("RateUSButton", RateUSButton); }
    void Start() override;

private:
    Ref<Button> RateUSButton;
};

}  // namespace skyshift
