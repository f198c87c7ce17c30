#pragma once
// The flight cameras: one enabled at a time; switching moves to the next, wrapping.
#include <vector>

#include "platform/core/Object.h"
#include "platform/render/Renderers.h"

namespace sky {

class FlightCameraSwitcher : public Component {
    SKY_COMPONENT(FlightCameraSwitcher)
public:
    std::vector<Ref<Camera>> cameras;
    int index = 0;
    void fields(FieldVisitor& v) override {
        v.field("cameras", cameras);
        v.field("index", index);
    }
    void Start() override { Apply(); }
    void SwitchCameras();
    void Apply();  // only the camera at the index enabled
};

}  // namespace sky
