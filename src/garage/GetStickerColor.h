#pragma once
// Carries a model's sticker colour from its slot applier to the sticker sprites below it.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class GetStickerColor : public Component {
    SKY_COMPONENT(GetStickerColor)
public:
    Color stickerColor{0, 0, 0, 0};
    void fields(FieldVisitor& v) override { v.state("stickerColor", stickerColor); }
};

}  // namespace skyshift
