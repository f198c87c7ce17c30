/*
 * Update keeps a running average of the frame time, and OnGUI formats that average and draws it.
 */
#include "ui_effects/fpsDisplay.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/ui/Gui.h"

namespace skyshift {

void fpsDisplay::Update() {
    // Moves a tenth of the way to the newest frame time, so one slow frame barely shows; starting
    // from 0, a steady 0.02 s reads 0.002, then 0.0038, and climbs towards 0.02.
    deltaTime += (Time::deltaTime() - deltaTime) * 0.1f;
}

std::string fpsDisplay::Format(float dt) {
    const float msec = dt * 1000.f;
    const float fps = 1.f / dt;
    return fmt::format("{:.1f} ms ({:.0f} fps)", msec, fps);
}

void fpsDisplay::OnGUI() {
    const int w = Screen::width();
    const int h = Screen::height();
    GuiStyle style;
    style.alignment = TextAnchor::UpperLeft;
    // Integer arithmetic, a tenth of the screen height: 1080 gives 108.
    style.fontSize = h * 2 / 20;
    style.color = Color::White();
    const Rect rect{0.f, 0.f, static_cast<float>(w), static_cast<float>(h * 2 / 100)};
    Gui::Label(rect, Format(deltaTime), style);
}

SKY_REGISTER_COMPONENT(fpsDisplay);

}  // namespace skyshift
