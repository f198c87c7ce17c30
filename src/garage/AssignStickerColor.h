#pragma once
// A sticker sprite of a custom-car slot model: takes the model's sticker colour once, when shown.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class AssignStickerColor : public Component {
    SKY_COMPONENT(AssignStickerColor)
public:
    void Start() override;
};

}  // namespace skyshift
