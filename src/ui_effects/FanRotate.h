#pragma once
// Turns its object about one of its own axes by a fixed angle every frame (not scaled by frame
// time: the turning rate follows the frame rate).
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

enum class Axis : int { X = 0, Y = 1, Z = 2 };

class FanRotate : public Component {
    SKY_COMPONENT(FanRotate)
public:
    float speed = 0.f;  // degrees per frame
    Axis RotateAxis = Axis::X;

    void fields(FieldVisitor& v) override {
        v.field("speed", speed);
        v.field("RotateAxis", RotateAxis);
    }
    void Update() override;
};

}  // namespace skyshift
