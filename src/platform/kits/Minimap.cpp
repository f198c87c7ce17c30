/*
 * Turns world positions into marks relative to the player and draws them as text glyphs. OnGUI
 * asks ScreenRect for a square and Marks for the list, both worked out afresh on each call. Marks
 * are in units of range, and drawing scales them by half the square. The player's mark comes first
 * in the list, and OnGUI relies on that to draw it last.
 */
#include "platform/kits/Minimap.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Gui.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

namespace sky {

SKY_REGISTER_COMPONENT(Minimap);

std::vector<MinimapMark> Minimap::Marks() const {
    std::vector<MinimapMark> out;
    Object* p = player.get();
    // An empty list draws nothing, and a range of zero never reaches the divisions below.
    if (!p || range <= 0) return out;
    const Vec3 at = p->transform().position();
    Vec3 fwd = p->transform().forward();
    fwd.y = 0;
    // A player pointing straight up or down has no heading on the ground, so the map falls back to
    // the world's forward.
    if (glm::length(fwd) < 1e-4f) fwd = math::Forward;
    fwd = glm::normalize(fwd);
    // The heading turned a quarter turn on the ground: forward (0, 0, 1) gives right (1, 0, 0).
    const Vec3 right{fwd.z, 0, -fwd.x};
    out.push_back({{0, 0}, 'P'});
    for (auto [tag, kind] : {std::pair{"Enemy", 'E'}, std::pair{"TrafficCar", 'T'}})
        for (Object* o : runtime().FindObjectsWithTag(tag)) {
            const Vec3 d = o->transform().position() - at;
            // With a range of 250, an enemy 100 ahead and 50 to the right lands at (0.2, 0.4).
            const Vec2 m{glm::dot(d, right) / range, glm::dot(d, fwd) / range};
            // The limit is a square, so a mark in a corner can be up to about 1.41 ranges away.
            if (std::abs(m.x) <= 1 && std::abs(m.y) <= 1) out.push_back({m, kind});
        }
    return out;
}

Rect Minimap::ScreenRect() const {
    // Inside the map's own rectangle when it is a UI element (none while it is scaled away),
    // else a square of `size` pixels in the upper right corner.
    Vec2 centre{static_cast<float>(Screen::width()) - 20 - size / 2, 20 + size / 2};
    float half = size / 2;
    if (auto* r = gameObject().GetComponent<RectTransform>()) {
        const Vec3 scale = gameObject().transform().lossyScale();
        // The zero width tells OnGUI to draw nothing.
        if (std::abs(scale.x) < 1e-4f || std::abs(scale.y) < 1e-4f) return Rect{0, 0, 0, 0};
        const UISystem& ui = UISystem::Of(runtime());
        const Rect box = r->canvasRect();
        const Vec2 a = ui.CanvasToScreen({box.x, box.y});
        const Vec2 b = ui.CanvasToScreen({box.x + box.width, box.y + box.height});
        centre = (a + b) * 0.5f;
        // The shorter side decides, less a tenth as margin: a box of 300 by 200 pixels gives a
        // half of 90. Absolute differences make the order of the converted corners irrelevant.
        half = std::min(std::abs(b.x - a.x), std::abs(b.y - a.y)) / 2 * 0.9f;
    }
    return Rect{centre.x - half, centre.y - half, 2 * half, 2 * half};
}

void Minimap::OnGUI() {
    if (!visible) return;
    const Rect box = ScreenRect();
    if (box.width <= 0) return;
    const Vec2 centre{box.x + box.width / 2, box.y + box.height / 2};
    const float half = box.width / 2;
    GuiStyle s;
    s.alignment = TextAnchor::MiddleCenter;
    s.fontSize = static_cast<int>(std::max(10.f, half * 0.16f));
    // Kept apart because draw overwrites the style's font size for each mark.
    const float mark = static_cast<float>(s.fontSize);
    // The player's mark last, over the others, and larger. The map turns with the player, so
    // that mark always points up.
    // The colour-blind-safe palette: foes an orange cross, traffic a sky-blue square.
    const bool safe = UISystem::Of(runtime()).colourBlindPalette;
    auto draw = [&](const MinimapMark& m) {
        const bool you = m.kind == 'P', foe = m.kind == 'E';
        if (safe)
            s.color = you   ? Color::White()
                      : foe ? Color{0.902f, 0.624f, 0, 1}
                            : Color{0.337f, 0.706f, 0.914f, 1};
        else
            s.color = you ? Color::White() : foe ? Color::Red() : Color{1, 1, 0, 1};
        s.fontSize = static_cast<int>(you ? mark * 1.5f : mark);
        const float r = static_cast<float>(s.fontSize);
        // Screen y grows downward, so the map's y is subtracted to put what is ahead at the top.
        Gui::Label(Rect{centre.x + m.position.x * half - r, centre.y - m.position.y * half - r,
                        2 * r, 2 * r},
                   you    ? "\u25B2"
                   : safe ? (foe ? "\u2716" : "\u25A0")
                          : "\u25CF",
                   s);
    };
    const auto marks = Marks();  // the player's first
    for (std::size_t i = 1; i < marks.size(); ++i) draw(marks[i]);
    if (!marks.empty()) draw(marks.front());
}

}  // namespace sky
