#pragma once
// A presentation camera that circles its target at a fixed radius, for ever.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class CameraRotateEffect2 : public Component {
    SKY_COMPONENT(CameraRotateEffect2)
public:
    float speed = 0.f;
    Ref<Object> target;
    bool stop = false;  // kept for the scene data; this camera never stops

    void fields(FieldVisitor& v) override {
        v.field("speed", speed);
        v.field("target", target);
        v.field("stop", stop);
    }
    void Start() override { stop = false; }
    void Update() override;
    void StopIt() { stop = true; }
};

}  // namespace skyshift
