#pragma once
// Layout of a UI element on its canvas. The element's position is its object's local position
// (x right, y up, in reference pixels of 1920 x 1080, relative to its anchor in the parent's
// rectangle); its scale is the object's local scale and its turn is the object's local z
// rotation (counter-clockwise on the canvas, about the pivot), so tweens move, scale and spin
// UI like anything else. Children of a turned element turn with it.
#include <algorithm>
#include <array>
#include <vector>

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
    // What this rectangle and `b` both cover (nothing: a rectangle of no size at their meeting).
    Rect Intersect(const Rect& b) const {
        const float x0 = std::max(x, b.x), y0 = std::max(y, b.y);
        const float x1 = std::min(x + width, b.x + b.width),
                    y1 = std::min(y + height, b.y + b.height);
        return Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
};

// Where an element lies on the canvas: its rectangle as laid out in its parent's frame before
// any turn (`rect`, scales applied), and the rigid turn that carries that frame onto the
// canvas (the element's own z rotation about its pivot, then its parents' about theirs). An
// element with no turned ancestor has the identity turn: its points go through unchanged.
struct CanvasPlacement {
    Rect rect;
    float cosTurn = 1, sinTurn = 0;  // of the total turn
    Vec2 offset{0, 0};               // translation of the turn
    float radians = 0;               // the total turn, counter-clockwise, in (-pi, pi]

    float degrees() const { return radians * 57.2957795f; }
    bool turned() const { return sinTurn != 0 || cosTurn != 1 || offset.x != 0 || offset.y != 0; }
    // From the element's unturned frame (where `rect` is axis-aligned) to the canvas, and back.
    Vec2 ToCanvas(Vec2 p) const {
        return {cosTurn * p.x - sinTurn * p.y + offset.x, sinTurn * p.x + cosTurn * p.y + offset.y};
    }
    Vec2 FromCanvas(Vec2 p) const {
        const Vec2 d{p.x - offset.x, p.y - offset.y};
        return {cosTurn * d.x + sinTurn * d.y, -sinTurn * d.x + cosTurn * d.y};
    }
    // Lower left, lower right, upper right, upper left of the element (counter-clockwise).
    std::array<Vec2, 4> corners() const;
    // The point is inside the turned rectangle (edges included; a rectangle of no size holds
    // nothing).
    bool Contains(Vec2 canvasPoint) const { return rect.Contains(FromCanvas(canvasPoint)); }
    // The axis-aligned box around the corners; `rect` itself when nothing turns.
    Rect bounds() const;
};

class RectTransform : public Component {
    SKY_COMPONENT(RectTransform)
public:
    // The layout; setting it tells the UI's layout cache (Runtime::layoutStamp).
    const Vec2& size() const { return size_; }
    // Where in the parent's rectangle the position is measured from.
    const Vec2& anchor() const { return anchor_; }
    // Which point of the element sits at its position (and it turns about).
    const Vec2& pivot() const { return pivot_; }
    // Fill the parent's rectangle (size is then a margin to subtract).
    bool stretch() const { return stretch_; }
    void SetSize(const Vec2& s) { Set(size_, s); }
    void SetAnchor(const Vec2& a) { Set(anchor_, a); }
    void SetPivot(const Vec2& p) { Set(pivot_, p); }
    void SetStretch(bool on) { Set(stretch_, on); }

    void fields(FieldVisitor& v) override {
        v.field("size", size_);
        v.field("anchor", anchor_);
        v.field("pivot", pivot_);
        v.field("stretch", stretch_);
    }
    // The element's axis-aligned bounds in canvas coordinates (origin lower left, 1920 x 1080),
    // scales and turns applied: for an element that does not turn, its rectangle.
    Rect canvasRect() const;
    // The element's four corners on the canvas (see CanvasPlacement::corners).
    std::array<Vec2, 4> canvasCorners() const { return placement().corners(); }
    // The canvas point lies in the element as drawn (turned).
    bool ContainsCanvasPoint(Vec2 p) const { return placement().Contains(p); }
    // The whole layout of the element: unturned rectangle and turn.
    CanvasPlacement placement() const;

    // What an element is laid out in: its nearest parent with a RectTransform (that parent's
    // placement and world scale), or the whole canvas, and the z turns of the objects between
    // the two that are not canvases, nearest first.
    struct Frame {
        CanvasPlacement parent;
        Vec3 parentScale{1, 1, 1};
        std::vector<float> turns;
    };
    // The frame the children of `o` are laid out in when `o` has no RectTransform.
    static Frame FrameBelow(const Object& o);
    // The placement in a given frame: placement() is PlaceIn(FrameBelow(parent)), to the bit.
    CanvasPlacement PlaceIn(const Frame& frame) const;
    // The turn a rotation shows on the canvas: its twist about z, in radians.
    static float TurnOf(const Quat& q);

    Vec3 localPosition() const { return transform().localPosition(); }
    void SetLocalPosition(const Vec3& p) { transform().SetLocalPosition(p); }
    Vec3 localScale() const { return transform().localScale(); }
    void SetLocalScale(const Vec3& s) { transform().SetLocalScale(s); }

private:
    template <class T>
    void Set(T& field, const T& value) {
        field = value;
        LayoutChanged();
    }
    void LayoutChanged();

    Vec2 size_{100, 100};
    Vec2 anchor_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    bool stretch_ = false;
};

}  // namespace sky
