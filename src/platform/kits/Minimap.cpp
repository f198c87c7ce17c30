#include "platform/kits/Minimap.h"

#include <cmath>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Gui.h"

namespace sky {

SKY_REGISTER_COMPONENT(Minimap);

std::vector<MinimapMark> Minimap::Marks() const {
    std::vector<MinimapMark> out;
    Object* p = player.get();
    if (!p || range <= 0) return out;
    const Vec3 at = p->transform().position();
    Vec3 fwd = p->transform().forward();
    fwd.y = 0;
    if (glm::length(fwd) < 1e-4f) fwd = math::Forward;
    fwd = glm::normalize(fwd);
    const Vec3 right{fwd.z, 0, -fwd.x};
    out.push_back({{0, 0}, 'P'});
    for (auto [tag, kind] : {std::pair{"Enemy", 'E'}, std::pair{"TrafficCar", 'T'}})
        for (Object* o : runtime().FindObjectsWithTag(tag)) {
            const Vec3 d = o->transform().position() - at;
            const Vec2 m{glm::dot(d, right) / range, glm::dot(d, fwd) / range};
            if (std::abs(m.x) <= 1 && std::abs(m.y) <= 1) out.push_back({m, kind});
        }
    return out;
}

void Minimap::OnGUI() {
    if (!visible) return;
    const float w = static_cast<float>(Screen::width());
    const float half = size / 2;
    const Vec2 centre{w - 20 - half, 20 + half};  // upper right corner
    for (const auto& m : Marks()) {
        GuiStyle s;
        s.alignment = TextAnchor::MiddleCenter;
        s.color = m.kind == 'P' ? Color::White() : m.kind == 'E' ? Color::Red() : Color{1, 1, 0, 1};
        Gui::Label(
            Rect{centre.x + m.position.x * half - 6, centre.y - m.position.y * half - 6, 12, 12},
            std::string(1, m.kind == 'P' ? '^' : '*'), s);
    }
}

}  // namespace sky
