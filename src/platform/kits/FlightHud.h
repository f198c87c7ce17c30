#pragma once
// The kit's heads-up display, drawn in the immediate-mode GUI pass: speed, height and lock while
// playing (mode 0), its game-over screen in mode 1.
#include "platform/core/Object.h"
#include "platform/kits/FlightModel.h"
#include "platform/kits/Launcher.h"
#include "platform/ui/Catalogue.h"

namespace sky {

// What a target is, in the player's words: "Enemy jet", "Enemy car", "Car", else "Target".
std::string TargetKind(const Object& o);

class FlightHud : public Component {
    SKY_COMPONENT(FlightHud)
public:
    int mode = 0;
    Ref<FlightModel> flight;
    Ref<Launcher> launcher;
    std::string gameOverText = SKY_TEXT("GAME OVER");
    void fields(FieldVisitor& v) override {
        v.field("mode", mode);
        v.field("flight", flight);
        v.field("launcher", launcher);
        v.field("gameOverText", gameOverText);
    }
    void OnGUI() override;
};

}  // namespace sky
