#pragma once
// Makes the button on its object open the more-games page through the advertising facade.
#include "platform/core/Object.h"
#include "platform/ui/Button.h"

namespace skyshift {
using namespace sky;

class MoreGames : public Component {
    SKY_COMPONENT(MoreGames)
public:
    void fields(FieldVisitor& v) override { v.state("MoreAppsButton", MoreAppsButton); }
    void Start() override;

private:
    Ref<Button> MoreAppsButton;
};

}  // namespace skyshift
