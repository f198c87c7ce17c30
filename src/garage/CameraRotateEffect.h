#pragma once
// A presentation camera that circles its target, widening the circle until StopIt (4.2 s after
// it is shown, the time the select button waits before the loading screen).
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class CameraRotateEffect : public Component {
    SKY_COMPONENT(CameraRotateEffect)
public:
    static constexpr float kPullBackSeconds = 4.2f;
    static constexpr float kPullBackSpeed = 1.05f;

    float speed = 0.f;
    Ref<Object> target;
    bool stop = false;

    void fields(FieldVisitor& v) override {
        v.field("speed", speed);
        v.field("target", target);
        v.field("stop", stop);
    }
    void Start() override;
    void Update() override;
    void StopIt() { stop = true; }
};

}  // namespace skyshift
