#pragma once
// Layout of a UI element on its canvas. The element's position is its object's local position
// (x right, y up, in reference pixels of 1920 x 1080, relative to its anchor in the parent's
// rectangle); its scale is the object's local scale, so tweens move and scale UI like anything
// else.
#include "platform/core/Object.h"

namespace sky {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: lower left corner
    // An element scaled to nothing (a panel popped out to scale 0) covers no point.
    bool Contains(Vec2 p) const {
        return width > 0 && height > 0 && p.x >= x && p.x <= x + width && p.y >= y &&
               p.y <= y + height;
    }
    Vec2 center() const { return {x + width / 2, y + height / 2}; }
};

class RectTransform : public Component {
    SKY_COMPONENT(RectTransform)
public:
    Vec2 size{100, 100};
    Vec2 anchor{0.5f, 0.5f};  // where in the parent's rectangle the position is measured from
    Vec2 pivot{0.5f, 0.5f};   // which point of the element sits at its position
    bool stretch = false;     // fill the parent's rectangle (size is then a margin to subtract)

    void fields(FieldVisitor& v) override {
        v.field("size", size);
        v.field("anchor", anchor);
        v.field("pivot", pivot);
        v.field("stretch", stretch);
    }
    // The element's rectangle in canvas coordinates (origin lower left, 1920 x 1080), scales
    // applied.
    Rect canvasRect() const;
    Vec3 localPosition() const { return transform().localPosition(); }
    void SetLocalPosition(const Vec3& p) { transform().SetLocalPosition(p); }
    Vec3 localScale() const { return transform().localScale(); }
    void SetLocalScale(const Vec3& s) { transform().SetLocalScale(s); }
};

}  // namespace sky
