#pragma once
// Scene data of older flight scenes: a reference to a health image, read by nothing.
#include "platform/core/Object.h"
#include "platform/ui/Image.h"

namespace skyshift {
using namespace sky;

class PlayerHealth : public Component {
    SKY_COMPONENT(PlayerHealth)
public:
    Ref<Image> image;
    void fields(FieldVisitor& v) override { v.field("image", image); }
};

}  // namespace skyshift
