#include "platform/kits/FlightHud.h"

#include <fmt/format.h>

#include "platform/core/Registry.h"
#include "platform/kits/FlightModel.h"
#include "platform/kits/Launcher.h"
#include "platform/ui/Gui.h"

namespace sky {

SKY_REGISTER_COMPONENT(FlightHud);

void FlightHud::OnGUI() {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    if (mode == 1) {
        GuiStyle big;
        big.alignment = TextAnchor::MiddleCenter;
        big.fontSize = 48;
        Gui::Label(Rect{0, 0, w, h}, gameOverText, big);
        return;
    }
    if (FlightModel* f = flight.get()) {
        Gui::Label(Rect{20, 20, 300, 30}, fmt::format("Speed {:.0f}", f->speed()));
        Gui::Label(Rect{20, 50, 300, 30},
                   fmt::format("Height {:.0f}", f->transform().position().y));
    }
    if (Launcher* l = launcher.get()) {
        if (l->target) Gui::Label(Rect{20, 80, 300, 30}, "Locked: " + l->target->name());
        if (l->ammoMax > 0)
            Gui::Label(Rect{20, 110, 300, 30},
                       l->reloading ? std::string("Reloading") : fmt::format("Ammo {}", l->ammo));
    }
}

}  // namespace sky
