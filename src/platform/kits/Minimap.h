#pragma once
// A top-down overlay centred on the player it tracks: the player, enemies and traffic as marks,
// turned with the player's heading, within a range. Drawn in the immediate-mode GUI pass.
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/ui/RectTransform.h"

namespace sky {

struct MinimapMark {
    Vec2 position;  // -1..1 across the map, +y ahead of the player
    char kind;      // 'P' player, 'E' enemy, 'T' traffic
};

class Minimap : public Component {
    SKY_COMPONENT(Minimap)
public:
    Ref<Object> player;  // set by the game when the player's form changes
    float range = 250.f;
    float size = 220.f;  // pixels
    bool visible = true;
    void fields(FieldVisitor& v) override {
        v.field("player", player);
        v.field("range", range);
        v.field("size", size);
        v.field("visible", visible);
    }
    void OnGUI() override;
    // Where it is drawn, in screen pixels (origin upper left); empty while it is hidden.
    Rect ScreenRect() const;
    std::vector<MinimapMark> Marks() const;
};

}  // namespace sky
