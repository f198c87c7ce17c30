/*
 * Draws the flight display anew in each GUI pass from the linked flight model and launcher. Mode 1
 * shows only the game-over text; other modes stack rows downward from a starting height. A row
 * moves the next one down only when it is drawn, so a missing flight model or lock leaves no gap.
 * Texts pass through Tr at drawing time, including the names TargetKind returns.
 */
#include "platform/kits/FlightHud.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/core/Registry.h"
#include "platform/kits/EnemyAircraft.h"
#include "platform/kits/EnemyVehicle.h"
#include "platform/kits/FlightModel.h"
#include "platform/kits/Launcher.h"
#include "platform/kits/TrafficCar.h"
#include "platform/ui/Catalogue.h"
#include "platform/ui/Gui.h"
#include "platform/ui/UISystem.h"

namespace sky {

SKY_REGISTER_COMPONENT(FlightHud);

std::string TargetKind(const Object& o) {
    // The first matching component decides, so an object with several of these gets the earliest
    // name.
    if (o.GetComponent<EnemyAircraft>()) return SKY_TEXT("Enemy jet");
    if (o.GetComponent<EnemyVehicle>()) return SKY_TEXT("Enemy car");
    if (o.GetComponent<TrafficCar>()) return SKY_TEXT("Car");
    return SKY_TEXT("Target");
}

void FlightHud::OnGUI() {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // Returns before the flight and launcher references are touched, so the game-over screen needs
    // neither.
    if (mode == 1) {
        GuiStyle big;
        big.alignment = TextAnchor::MiddleCenter;
        big.fontSize = 48;
        Gui::Label(Rect{0, 0, w, h}, Tr(gameOverText), big);
        return;
    }
    // Under the mission's clock at the top centre, clear of the health bar and the map; the
    // text grows with the screen and with the UI scale, as the clock does.
    const float ui = UISystem::Of(runtime()).AppliedUiScale();
    GuiStyle s;
    // A 1080-pixel height at UI scale 1 gives size 30; small screens never go below 14.
    s.fontSize = static_cast<int>(std::max(14.f, h / 36.f * ui));
    const float row = static_cast<float>(s.fontSize) * 1.4f;
    float y = h * 0.1f * ui;
    if (FlightModel* f = flight.get()) {
        GuiStyle left = s, right = s;
        left.alignment = TextAnchor::MiddleRight;
        right.alignment = TextAnchor::MiddleLeft;
        // Speed is right-aligned up to 20 pixels left of centre and height starts 20 pixels right
        // of it, so the pair stays centred as the numbers change width.
        Gui::Label(Rect{0, y, w / 2 - 20, row},
                   Fill(Tr("Speed {}"), {fmt::format("{:.0f}", f->speed())}), left);
        Gui::Label(Rect{w / 2 + 20, y, w / 2 - 20, row},
                   Fill(Tr("Height {}"), {fmt::format("{:.0f}", f->transform().position().y)}),
                   right);
        y += row;
    }
    s.alignment = TextAnchor::MiddleCenter;
    if (Launcher* l = launcher.get()) {
        if (l->target) {
            // The kind is translated first and then placed in the translated sentence, so both
            // parts are in the player's language.
            Gui::Label(Rect{0, y, w, row}, Fill(Tr("Locked: {}"), {Tr(TargetKind(*l->target))}), s);
            y += row;
        }
        // A launcher whose ammoMax is zero or less shows no ammo row, not even while reloading.
        if (l->ammoMax > 0)
            Gui::Label(
                Rect{0, y, w, row},
                l->reloading ? Tr("Reloading") : Fill(Tr("Ammo {}"), {std::to_string(l->ammo)}), s);
    }
}

}  // namespace sky
