/*
 * Labels and screen size both belong to the current Runtime: labels collect in its Gui, the size
 * lives in its UISystem.
 */
#include "platform/ui/Gui.h"

#include "platform/ui/UISystem.h"

namespace sky {

Gui& Gui::Of(Runtime& rt) {
    // Must be asked before global<Gui>() supplies the service, so the Gui is added as a system
    // once.
    const bool fresh = rt.service<Gui>() == nullptr;
    Gui& g = rt.global<Gui>();
    if (fresh) rt.AddSystem(&g);
    return g;
}

void Gui::Label(const Rect& rect, const std::string& text, const GuiStyle& style) {
    Gui::Of(Runtime::Current()).labels_.push_back({rect, text, style, {}});
}

int Screen::width() {
    return static_cast<int>(UISystem::Of(Runtime::Current()).screenSize.x);
}
int Screen::height() {
    return static_cast<int>(UISystem::Of(Runtime::Current()).screenSize.y);
}
void Screen::SetSize(int w, int h) {
    UISystem::Of(Runtime::Current()).screenSize = Vec2(w, h);
}

}  // namespace sky
