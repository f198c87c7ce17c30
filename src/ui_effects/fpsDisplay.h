#pragma once
// Draws the smoothed frame time and frame rate in the top-left corner of the screen.
#include <string>

#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class fpsDisplay : public Component {
    SKY_COMPONENT(fpsDisplay)
public:
    void fields(FieldVisitor& v) override { v.state("deltaTime", deltaTime); }
    void Update() override;
    void OnGUI() override;

    // "16.7 ms (60 fps)".
    static std::string Format(float deltaTime);

private:
    float deltaTime = 0.f;  // smoothed frame time, seconds
};

}  // namespace skyshift
