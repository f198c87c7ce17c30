#pragma once
// The flying form's controls: the on-screen stick, turn, forward, fire and camera controls
// become commands for its flight model, weapon rack and the flight cameras, every frame.
#include "platform/core/Object.h"
#include "platform/kits/FlightCameraSwitcher.h"
#include "platform/kits/FlightModel.h"

namespace skyshift {
using namespace sky;

class PlayerController : public Component {
    SKY_COMPONENT(PlayerController)
public:
    Ref<FlightModel> flight;
    Ref<FlightCameraSwitcher> View;
    bool Active = true;
    bool SimpleControl = false;
    bool directVelBack = false;

    void fields(FieldVisitor& v) override {
        v.field("Active", Active);
        v.field("SimpleControl", SimpleControl);
        v.state("flight", flight);
        v.state("View", View);
        v.state("directVelBack", directVelBack);
    }

    void Start() override;
    void Update() override;

    // Fires the rack's selected weapon; for a fire button bound in the scene.
    void _shoot();

    // The cruise speed while "Forward" is held.
    static constexpr float kCruiseSpeed = 15.f;
};

}  // namespace skyshift
