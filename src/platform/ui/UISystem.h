#pragma once
// Pointer routing: a press goes to the topmost active UI element under the pointer (the last
// drawn), and from there to the nearest object up its parents whose components take pointer
// events. Drags go to the object that took the press; a click is a release over that object.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

namespace sky {

class Canvas;
class CanvasGroup;
class Image;
class RectMask;
class Text;

// How a button is drawn: as it is, lit under the mouse, or greyed when it cannot be used (or
// its UnavailableLook says so). A button's label looks as its button does.
enum class ButtonLook { Plain, Hovered, Unavailable };

class UISystem {
public:
    static UISystem& Of(Runtime& rt);
    explicit UISystem(Runtime& rt) : rt_(&rt) {}
    UISystem() = default;

    // Screen size in pixels (the window's, or 1920 x 1080 headless).
    Vec2 screenSize{1920, 1080};
    // Touch is what the player uses: the TouchOnly controls show. Input from fingers sets it,
    // input from keys, pads and the mouse clears it (the console's input commands do both, so
    // a replay hides and shows them at the same frames).
    bool touchInUse = true;
    Vec2 ScreenToCanvas(Vec2 screenPixels) const;  // screen: origin upper left, y down
    Vec2 CanvasToScreen(Vec2 canvas) const;
    // The player's UI scale (0.75 to 1.5): every canvas is drawn that much larger, its anchored
    // elements keeping to the screen's edges; above 1 only as far as the layouts shown were made
    // for (AppliedUiScale).
    float uiScale = 1;
    // Larger text: a text may grow by this much where its rectangle has the room.
    float textScale = 1;
    // Marks told apart by shape as well as by colour, in colours a colour-blind eye tells apart
    // (the minimap and the markers).
    bool colourBlindPalette = false;
    // Screen pixels per canvas unit: the 1920 x 1080 reference fits the screen (at a UI scale
    // of 1).
    float Scale() const;
    // The UI scale the screen shows: uiScale, but above 1 no more than the canvases on the
    // screen were made for (Canvas::largestUiScale).
    float AppliedUiScale() const;
    // The whole screen in canvas units (origin lower left): 1920 x 1080 on a 16:9 screen.
    Vec2 CanvasSize() const;
    // Where the house-ad banner showing is drawn (screen pixels, origin upper left), or nothing
    // when none shows. An ad keeps its own size whatever the player's UI scale: it is sized by
    // the screen alone, as the 1920 x 1080 reference fits it.
    std::optional<Rect> BannerArea() const;
    // The rectangle (canvas units) that the element's masks clip it to; false when none does.
    static bool ClipRect(const Object& o, Rect* clip);

    // Pointer input at a screen point. Returns the object that took it (or nullptr).
    Object* PointerDown(Vec2 screen, int pointerId = 0);
    Object* PointerUp(Vec2 screen, int pointerId = 0);
    void Drag(Vec2 screen, Vec2 delta, int pointerId = 0);
    // Topmost hit-testable element under a screen point.
    Object* HitTest(Vec2 screen) const;

    // Console and tests: the active, usable button bound to an operation (and integer).
    Button* FindButton(std::string_view op, int arg = ButtonBinding::kNoArg) const;
    // Presses it: pointer down, up and click on that element. False when there is none.
    bool Press(std::string_view op, int arg = ButtonBinding::kNoArg);
    // Pointer events straight to the element carrying a component of `type` (console).
    Object* FindElementWith(std::string_view type) const;
    void SendDown(Object& element, Vec2 screen, int pointerId = 0);
    void SendUp(Object& element, Vec2 screen, int pointerId = 0);
    void SendDrag(Object& element, Vec2 screen, Vec2 delta, int pointerId = 0);

    // UI elements in drawing order (canvases by sorting order, then scene order); hidden touch
    // controls are not among them.
    std::vector<Object*> DrawOrder() const;
    // The usable button under a screen point (the mouse), or nullptr.
    Object* HoveredButton(Vec2 screen) const;
    // The look of the element's button (the element itself or the nearest parent with a
    // Button); Plain for elements of no button. `hovered`: what HoveredButton gave.
    static ButtonLook LookOf(const Object& element, const Object* hovered);
    // Combined alpha of the element's groups.
    static float GroupAlpha(const Object& o);
    static bool GroupInteractable(const Object& o);

private:
    // The UI as last laid out: drawing order, each hit-testable element's placement, and a grid
    // over the canvas listing the elements that cover each cell, so a press looks only at what
    // lies around it. Built on first use and again after anything it read may have changed
    // (Runtime::layoutStamp, the screen size, the UI scale, touchInUse, a canvas's sorting order).
    // What can change without a stamp (raycast targets, groups letting rays through, masks turned
    // off) is read when the element is tested.
    struct AppliedScale {
        bool built = false;
        std::uint64_t stamp = 0;
        float asked = 1, applied = 1;
    };
    mutable AppliedScale applied_;
    struct GroupLink {
        CanvasGroup* group;
        int next;  // the next group up, or -1
    };
    struct MaskLink {
        RectMask* mask;
        Rect bounds;  // of the mask's element
        int next;     // the next mask up, or -1
    };
    struct Element {
        Object* object;
        Image* image;
        Text* text;
        CanvasPlacement place;
        int group;  // nearest group from the element up (itself included), or -1
        int mask;   // nearest mask above the element, or -1
    };
    struct Layout {
        bool built = false;
        std::uint64_t stamp = 0;
        Vec2 screen{0, 0};
        float uiScale = 1;
        bool touch = false;
        std::vector<std::pair<const Canvas*, int>> canvases;  // with the sorting order used
        std::vector<Object*> order;
        std::vector<Element> elements;  // in drawing order
        std::vector<GroupLink> groups;
        std::vector<MaskLink> masks;
        Vec2 cell{1, 1};
        std::vector<std::vector<std::uint32_t>> cells;  // element indices, ascending
    };
    static constexpr int kCellsX = 32, kCellsY = 18;
    const Layout& CurrentLayout() const;
    void BuildLayout() const;
    void LayOut(Object& o, const RectTransform::Frame& frame, int group, int mask) const;
    void Chains(const Object* from, int* group, int* mask) const;
    bool Takes(const Element& e, Vec2 canvasPoint) const;

    Object* Receiver(Object* hit) const;
    Runtime* rt_ = nullptr;
    mutable Layout layout_;
    Ref<Object> pressed_[4];
    Vec2 lastPos_[4];
};

}  // namespace sky
