#pragma once
// Scrolls the main texture of its mesh sideways at a constant speed.
#include "platform/core/Object.h"
#include "platform/render/Renderers.h"

namespace skyshift {
using namespace sky;

class TexRepeat : public Component {
    SKY_COMPONENT(TexRepeat)
public:
    float speed = 0.f;  // texture offset units per second

    void fields(FieldVisitor& v) override {
        v.field("speed", speed);
        v.state("mat", mat);
    }
    void Start() override;
    void Update() override;

private:
    // The renderer whose own material copy scrolls (taken at start, so the shared one stays put).
    Ref<MeshRenderer> mat;
};

}  // namespace skyshift
