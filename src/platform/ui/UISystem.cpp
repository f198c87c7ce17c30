/*
 * Converts between screen pixels and a scaled canvas, lays out the active canvases and routes
 * pointer events to components. LayOut walks each canvas in draw order into a cached list of
 * elements, linked to their groups and masks and sorted into a grid. HitTest reads one grid cell
 * from the topmost element down, Receiver climbs to an object that takes pointer events, and
 * Deliver calls its components. A press is remembered per pointer slot, so later drags and the
 * release reach the same object. Of must come first, as it sets the runtime that layout and events
 * use.
 */
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <cmath>

#include "platform/services/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace sky {

UISystem& UISystem::Of(Runtime& rt) {
    UISystem& ui = rt.global<UISystem>();
    ui.rt_ = &rt;
    return ui;
}

// The smaller ratio wins, so the whole reference area fits: a screen twice the reference width and
// three times its height gives 2, before the UI scale. For a screen of no size only the UI scale
// is returned, which keeps the divisions by Scale() away from zero.
float UISystem::Scale() const {
    const float k =
        std::min(screenSize.x / Canvas::kReferenceWidth, screenSize.y / Canvas::kReferenceHeight);
    const float ui = AppliedUiScale();
    return k > 1e-6f ? k * ui : ui;
}

float UISystem::AppliedUiScale() const {
    // A setting outside 0.5 to 2, or NaN, counts as 1.
    const float asked = uiScale >= 0.5f && uiScale <= 2.f ? uiScale : 1.f;
    if (asked <= 1.f || !rt_) return asked;  // smaller always fits
    AppliedScale& a = applied_;
    // The search below visits all objects, while Scale() is called for every conversion, so the
    // answer is kept until the layout stamp or the requested scale changes.
    if (a.built && a.stamp == rt_->layoutStamp() && a.asked == asked) return a.applied;
    // The shown canvases, topmost first (the later of equal orders draws over the earlier).
    std::vector<std::pair<int, const Canvas*>> shown;
    rt_->ForEachObject([&](Object& o) {
        if (o.destroyed() || !o.activeInHierarchy()) return;
        auto* c = o.GetComponent<Canvas>();
        if (!c || !c->enabled()) return;
        // A canvas below another one is left out; the outermost one speaks for it.
        for (Object* p = o.parent(); p; p = p->parent())
            if (p->GetComponent<Canvas>()) return;
        shown.emplace_back(c->sortingOrder, c);
    });
    std::stable_sort(shown.begin(), shown.end(),
                     [](auto& x, auto& y) { return x.first < y.first; });
    float applied = asked;
    // Goes from the topmost canvas down and takes the strictest limit: a request of 1.5 over
    // canvases allowing 1.8 and 1.2 gives 1.2. A limit under 1 counts as 1. A canvas that covers
    // what is below ends the walk, so hidden canvases do not hold the scale down.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        applied = std::min(applied, std::max(1.f, it->second->largestUiScale));
        if (it->second->coversBelow) break;
    }
    a = {true, rt_->layoutStamp(), asked, applied};
    return applied;
}

// The area is in screen pixels with y running down from the top, not in canvas units. No value
// means that no banner is showing.
std::optional<Rect> UISystem::BannerArea() const {
    if (!rt_) return std::nullopt;
    const std::string& banner = rt_->global<ZorvexAds>().banner;
    if (banner.empty()) return std::nullopt;
    const float w = screenSize.x, h = screenSize.y;
    // The UI scale is left out here, so the banner's area does not grow with larger text.
    const float k = std::min(w / Canvas::kReferenceWidth, h / Canvas::kReferenceHeight);
    // The normal banner: 640 x 80 at the foot of the screen, in the middle.
    if (banner == "smart") return Rect{w / 2 - 320 * k, h - 80 * k, 640 * k, 80 * k};
    if (banner == "bigTopLeft") return Rect{10 * k, 10 * k, 300 * k, 250 * k};
    // Other banner names fall through to the top right corner, with the same margin of 10 as the
    // left one.
    return Rect{w - 310 * k, 10 * k, 300 * k, 250 * k};
}

// A larger scale makes the canvas smaller in its own units: 1000 pixels at scale 2 are 500 units.
Vec2 UISystem::CanvasSize() const {
    return screenSize / Scale();
}

// Screen y runs down from the top and canvas y up from the bottom, hence the flip. On a screen 600
// high at scale 2, the point (200, 100) becomes (100, 250), and CanvasToScreen takes it back.
Vec2 UISystem::ScreenToCanvas(Vec2 s) const {
    const float k = Scale();
    return {s.x / k, (screenSize.y - s.y) / k};
}

Vec2 UISystem::CanvasToScreen(Vec2 c) const {
    const float k = Scale();
    return {c.x * k, screenSize.y - c.y * k};
}

// The walk starts at the parent, so an object's own mask clips its children and not itself. A
// turned mask clips by its upright bounds. With no enabled mask above, the result is false and
// *clip is left untouched.
bool UISystem::ClipRect(const Object& o, Rect* clip) {
    bool any = false;
    Rect r;
    for (const Object* p = o.parent(); p; p = p->parent()) {
        auto* m = p->GetComponent<RectMask>();
        auto* prt = p->GetComponent<RectTransform>();
        if (!m || !m->enabled() || !prt) continue;
        r = any ? r.Intersect(prt->canvasRect()) : prt->canvasRect();
        any = true;
    }
    if (any && clip) *clip = r;
    return any;
}

// Alphas multiply along the parents, the object's own group included: 0.5 inside 0.5 gives 0.25.
float UISystem::GroupAlpha(const Object& o) {
    float a = 1;
    for (const Object* p = &o; p; p = p->parent())
        if (auto* g = p->GetComponent<CanvasGroup>(); g && g->enabled()) a *= g->alpha;
    return a;
}

// One enabled group that is not interactable is enough; a group nearer to the object cannot undo
// it.
bool UISystem::GroupInteractable(const Object& o) {
    for (const Object* p = &o; p; p = p->parent())
        if (auto* g = p->GetComponent<CanvasGroup>(); g && g->enabled() && !g->interactable)
            return false;
    return true;
}

// The grid cell a canvas coordinate falls in; outside the canvas, the nearest edge cell.
static int CellOf(float v, float cell, int count) {
    // With cells of 100, 250 falls in cell 2 and -5 in cell 0. The limits are compared as floats
    // before the cast, so a huge coordinate never reaches the conversion to int.
    const float k = std::floor(v / cell);
    return k < 0 ? 0 : k > static_cast<float>(count - 1) ? count - 1 : static_cast<int>(k);
}

// Gives the cached layout, rebuilt first if something it was built from has changed. The reference
// is to the cache itself, so its contents change with the next rebuild.
const UISystem::Layout& UISystem::CurrentLayout() const {
    Layout& l = layout_;
    bool fresh = l.built && l.stamp == rt_->layoutStamp() && l.screen == screenSize &&
                 l.uiScale == uiScale && l.touch == touchInUse;
    // Each canvas's order is compared with the one recorded at the build. Because fresh is tested
    // first, the stored canvas pointers are followed only while the stamp still matches.
    for (std::size_t i = 0; fresh && i < l.canvases.size(); ++i)
        fresh = l.canvases[i].first->sortingOrder == l.canvases[i].second;
    if (!fresh) BuildLayout();
    return l;
}

// The groups and masks above `from` (itself included), linked nearest first, for a canvas
// whose own parents hold some.
void UISystem::Chains(const Object* from, int* group, int* mask) const {
    Layout& l = layout_;
    std::vector<const Object*> up;
    for (const Object* p = from; p; p = p->parent()) up.push_back(p);
    // Runs from the root down, so each new link points to the one farther out and the last index
    // is the nearest. Disabled groups and masks are linked as well, because Takes reads their
    // enabled flag at the time of the test.
    for (auto it = up.rbegin(); it != up.rend(); ++it) {
        const Object& p = **it;
        p.transform().Watch();
        if (auto* g = p.GetComponent<CanvasGroup>()) {
            l.groups.push_back({g, *group});
            *group = static_cast<int>(l.groups.size()) - 1;
        }
        auto* m = p.GetComponent<RectMask>();
        auto* prt = p.GetComponent<RectTransform>();
        if (m && prt) {
            l.masks.push_back({m, prt->canvasRect(), *mask});
            *mask = static_cast<int>(l.masks.size()) - 1;
        }
    }
}

// Lays out one object and then its children, so parents come before children and earlier siblings
// before later ones, which is the drawing order. The frame is handed down, which spares each
// element the climb that placement() makes. group and mask are copies, so what one child adds does
// not reach its siblings.
void UISystem::LayOut(Object& o, const RectTransform::Frame& frame, int group, int mask) const {
    if (o.destroyed() || !o.activeInHierarchy()) return;
    // Returning here drops the whole subtree, not just this object, while touch is not in use.
    if (!touchInUse)
        if (auto* t = o.GetComponent<TouchOnly>(); t && t->enabled()) return;
    Layout& l = layout_;
    o.transform().Watch();
    if (auto* g = o.GetComponent<CanvasGroup>()) {
        l.groups.push_back({g, group});
        group = static_cast<int>(l.groups.size()) - 1;
    }
    RectTransform::Frame inner;
    if (auto* rt = o.GetComponent<RectTransform>()) {
        const CanvasPlacement place = rt->PlaceIn(frame);
        l.order.push_back(&o);
        auto* img = o.GetComponent<Image>();
        auto* txt = o.GetComponent<Text>();
        // The element is stored after its own group was linked but before its own mask is: a group
        // acts on its own object, a mask only on what lies below it.
        if (img || txt) l.elements.push_back({&o, img, txt, place, group, mask});
        if (auto* m = o.GetComponent<RectMask>()) {
            l.masks.push_back({m, place.bounds(), mask});
            mask = static_cast<int>(l.masks.size()) - 1;
        }
        // inner.turns stays empty here, because place already contains the turns gathered above.
        inner.parent = place;
        inner.parentScale = o.transform().lossyScale();
    } else {
        inner.parent = frame.parent;
        inner.parentScale = frame.parentScale;
        // An object without a RectTransform passes the frame on and adds its own turn for the next
        // one below, as FrameBelow does; a canvas adds none.
        if (!o.GetComponent<Canvas>())
            inner.turns.push_back(RectTransform::TurnOf(o.transform().localRotation()));
        inner.turns.insert(inner.turns.end(), frame.turns.begin(), frame.turns.end());
    }
    for (auto& ch : o.children()) LayOut(*ch, inner, group, mask);
}

// Records what the layout depends on, fills the lists canvas by canvas, then sorts the elements
// into the grid. The lists are cleared together because elements refer to groups and masks by
// index.
void UISystem::BuildLayout() const {
    Layout& l = layout_;
    l.built = true;
    l.screen = screenSize;
    l.uiScale = uiScale;
    l.touch = touchInUse;
    l.canvases.clear();
    l.order.clear();
    l.elements.clear();
    l.groups.clear();
    l.masks.clear();

    std::vector<std::pair<int, Object*>> canvases;
    rt_->ForEachObject([&](Object& o) {
        if (o.destroyed() || !o.activeInHierarchy()) return;
        auto* c = o.GetComponent<Canvas>();
        if (!c || !c->enabled()) return;
        // Nested canvases draw with their parent.
        for (Object* p = o.parent(); p; p = p->parent())
            if (p->GetComponent<Canvas>()) return;
        canvases.emplace_back(c->sortingOrder, &o);
        l.canvases.emplace_back(c, c->sortingOrder);
    });
    // Lower orders come first and are drawn first; the stable sort keeps the order of discovery
    // among equals.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [order, c] : canvases) {
        // -1 ends a chain, so a canvas with no group or mask above starts with empty ones.
        int group = -1, mask = -1;
        RectTransform::Frame frame;
        if (const Object* p = c->parent()) {
            Chains(p, &group, &mask);
            frame = RectTransform::FrameBelow(*p);
        } else {
            const Vec2 size = CanvasSize();
            frame.parent.rect = Rect{0, 0, size.x, size.y};
        }
        LayOut(*c, frame, group, mask);
    }

    // The grid: each element in every cell its bounds touch, with a margin for the rounding
    // between a turned element's corners and the test of a point against it.
    const Vec2 size = CanvasSize();
    l.cell = Vec2(size.x / kCellsX, size.y / kCellsY);
    l.cells.resize(kCellsX * kCellsY);
    for (auto& c : l.cells) c.clear();
    for (std::size_t i = 0; i < l.elements.size(); ++i) {
        const CanvasPlacement& place = l.elements[i].place;
        // Also true when a size is NaN, so such an element never enters the grid.
        if (!(place.rect.width > 0 && place.rect.height > 0)) continue;  // covers nothing
        const Rect b = place.bounds();
        // Bounds that are not finite cannot be turned into cells, so such an element goes into all
        // of them and is left to the exact test in Takes.
        int x0 = 0, x1 = kCellsX - 1, y0 = 0, y1 = kCellsY - 1;
        if (std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width) &&
            std::isfinite(b.height)) {
            // The margin grows with the coordinates, as float rounding does: bounds at (100, 50)
            // of 200 x 50 give 1 + 0.04.
            const float pad = 1.f + 1e-4f * (std::abs(b.x) + std::abs(b.y) + b.width + b.height);
            x0 = CellOf(b.x - pad, l.cell.x, kCellsX);
            x1 = CellOf(b.x + b.width + pad, l.cell.x, kCellsX);
            y0 = CellOf(b.y - pad, l.cell.y, kCellsY);
            y1 = CellOf(b.y + b.height + pad, l.cell.y, kCellsY);
        }
        // Elements are added by rising index, so every cell lists them from bottom to top, which
        // HitTest relies on.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                l.cells[static_cast<std::size_t>(y * kCellsX + x)].push_back(
                    static_cast<std::uint32_t>(i));
    }
    l.stamp = rt_->layoutStamp();  // laying out may not change it, but read it last
}

// Whether an element takes a pointer at canvas point p: it must be a raycast target, no group may
// let pointers through, and p must lie inside both the masks and the element. The element has to
// come from the present layout_, since its group and mask are indices into it.
bool UISystem::Takes(const Element& e, Vec2 p) const {
    const bool target = (e.image && e.image->enabled() && e.image->raycastTarget) ||
                        (e.text && e.text->enabled() && e.text->raycastTarget);
    if (!target) return false;
    // Follows the links outwards until -1. A single enabled group with blocksRaycasts off excludes
    // the element, whatever the other groups say.
    for (int g = e.group; g >= 0; g = layout_.groups[static_cast<std::size_t>(g)].next) {
        const CanvasGroup* cg = layout_.groups[static_cast<std::size_t>(g)].group;
        if (cg->enabled() && !cg->blocksRaycasts) return false;
    }
    // Clipped away by a mask: not there for the pointer either (the masks' rectangles met
    // nearest first, as ClipRect does).
    bool any = false;
    Rect r;
    for (int m = e.mask; m >= 0; m = layout_.masks[static_cast<std::size_t>(m)].next) {
        const MaskLink& link = layout_.masks[static_cast<std::size_t>(m)];
        if (!link.mask->enabled()) continue;
        r = any ? r.Intersect(link.bounds) : link.bounds;
        any = true;
    }
    if (any && !r.Contains(p)) return false;
    // The rectangle as drawn: turned with the element and its parents.
    return e.place.Contains(p);
}

// Returns a copy, from the bottom to the top, which a later rebuild does not alter.
std::vector<Object*> UISystem::DrawOrder() const {
    return CurrentLayout().order;
}

Object* UISystem::HitTest(Vec2 screen) const {
    const Vec2 p = ScreenToCanvas(screen);
    // A point that is not finite has no cell, so it hits nothing.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return nullptr;
    const Layout& l = CurrentLayout();
    // A point outside the canvas is looked up in the nearest edge cell, where Takes still tests it
    // exactly.
    const int x = CellOf(p.x, l.cell.x, kCellsX), y = CellOf(p.y, l.cell.y, kCellsY);
    const auto& cell = l.cells[static_cast<std::size_t>(y * kCellsX + x)];
    // Read backwards, the cell gives the topmost element first, so the first that takes the point
    // is the answer.
    for (auto it = cell.rbegin(); it != cell.rend(); ++it) {
        const Element& e = l.elements[*it];
        if (Takes(e, p)) return e.object;
    }
    return nullptr;
}

// Climbs from the hit element to the nearest object with an active pointer component, so a press
// on a button's label reaches the button. Null in gives null out.
Object* UISystem::Receiver(Object* hit) const {
    for (Object* o = hit; o; o = o->parent())
        for (auto& c : o->components())
            if ((c->phases() & phase::Pointer) && c->isActiveAndEnabled()) return o;
    return nullptr;
}

template <class F>
static void Deliver(Runtime& rt, Object& o, const char* op, F&& f) {
    // The components are collected before the first handler runs, so a handler that adds one does
    // not disturb the walk over components().
    std::vector<Component*> cs;
    for (auto& c : o.components())
        if ((c->phases() & phase::Pointer) && c->isActiveAndEnabled()) cs.push_back(c.get());
    for (Component* c : cs) rt.Guard(c, op, [&] { f(*c); });
}

// Presses a given element without a hit test. The receiver is remembered for the drags and the
// release that follow.
void UISystem::SendDown(Object& element, Vec2 screen, int id) {
    PointerEvent e{screen, {0, 0}, id};
    Object* r = Receiver(&element);
    if (!r) return;
    // Masking leaves four slots: pointer 5 shares the slot of pointer 1.
    pressed_[id & 3] = Ref<Object>(r);
    lastPos_[id & 3] = screen;
    Deliver(*rt_, *r, "OnPointerDown", [&](Component& c) { c.OnPointerDown(e); });
}

// Releases on a given element. Unlike PointerUp, it falls back to the element's receiver when no
// press is remembered.
void UISystem::SendUp(Object& element, Vec2 screen, int id) {
    PointerEvent e{screen, {0, 0}, id};
    Object* pressed = pressed_[id & 3].get();
    // Cleared before the handlers run, so a press made from inside one is not wiped afterwards.
    pressed_[id & 3].reset();
    Object* r = pressed ? pressed : Receiver(&element);
    if (!r) return;
    Deliver(*rt_, *r, "OnPointerUp", [&](Component& c) { c.OnPointerUp(e); });
    // A click needs the release to lead to the object that was pressed. This is asked after
    // OnPointerUp, so a handler that destroyed or disabled the receiver prevents the click.
    if (Receiver(&element) == r && !r->destroyed())
        Deliver(*rt_, *r, "OnPointerClick", [&](Component& c) { c.OnPointerClick(e); });
}

void UISystem::SendDrag(Object& element, Vec2 screen, Vec2 delta, int id) {
    PointerEvent e{screen, delta, id};
    Object* r = pressed_[id & 3].get();
    // With no press remembered, the drag goes to whatever receives events for the element.
    if (!r) r = Receiver(&element);
    if (!r) return;
    Deliver(*rt_, *r, "OnDrag", [&](Component& c) { c.OnDrag(e); });
}

Object* UISystem::PointerDown(Vec2 screen, int id) {
    Object* hit = HitTest(screen);
    if (!hit) return nullptr;
    SendDown(*hit, screen, id);
    // Looked up again after the handlers ran, so the result can be null although something was
    // hit.
    return Receiver(hit);
}

Object* UISystem::PointerUp(Vec2 screen, int id) {
    // The hit is taken before any handler runs, so OnPointerUp cannot change what the pointer was
    // released on.
    Object* hit = HitTest(screen);
    Object* pressed = pressed_[id & 3].get();
    if (!pressed) return nullptr;
    PointerEvent e{screen, {0, 0}, id};
    pressed_[id & 3].reset();
    // The pressed object hears of the release wherever it happens; the click follows only if the
    // pointer is still over it.
    Deliver(*rt_, *pressed, "OnPointerUp", [&](Component& c) { c.OnPointerUp(e); });
    if (hit && Receiver(hit) == pressed && !pressed->destroyed())
        Deliver(*rt_, *pressed, "OnPointerClick", [&](Component& c) { c.OnPointerClick(e); });
    return pressed;
}

void UISystem::Drag(Vec2 screen, Vec2 delta, int id) {
    // Goes to the pressed object even when the pointer has left it, so a slider keeps following
    // the pointer.
    Object* pressed = pressed_[id & 3].get();
    if (!pressed) return;
    PointerEvent e{screen, delta, id};
    Deliver(*rt_, *pressed, "OnDrag", [&](Component& c) { c.OnDrag(e); });
}

// The nearest active button decides: if it is unusable the answer is null, and no button farther
// up is tried.
Object* UISystem::HoveredButton(Vec2 screen) const {
    for (Object* o = HitTest(screen); o; o = o->parent())
        if (auto* b = o->GetComponent<Button>(); b && b->isActiveAndEnabled())
            return b->IsUsable() ? o : nullptr;
    return nullptr;
}

// The nearest enabled button on the element or above it sets the look for all its parts, so a
// label changes along with its button. hovered is compared with the button's object, which is what
// HoveredButton returns.
ButtonLook UISystem::LookOf(const Object& element, const Object* hovered) {
    for (const Object* o = &element; o; o = o->parent()) {
        auto* b = o->GetComponent<Button>();
        if (!b || !b->enabled()) continue;
        if (!b->IsUsable()) return ButtonLook::Unavailable;
        // This affects the look only; IsUsable does not consult it.
        if (auto* u = o->GetComponent<UnavailableLook>();
            u && u->enabled() && u->whileActive && u->whileActive->activeInHierarchy())
            return ButtonLook::Unavailable;
        return o == hovered ? ButtonLook::Hovered : ButtonLook::Plain;
    }
    return ButtonLook::Plain;
}

// Gives the first usable button bound to the operation, in the runtime's object order. Whether
// something covers it is not considered.
Button* UISystem::FindButton(std::string_view op, int arg) const {
    Button* found = nullptr;
    rt_->ForEachObject([&](Object& o) {
        if (found || o.destroyed() || !o.activeInHierarchy()) return;
        for (auto* b : o.GetComponents<Button>()) {
            if (found || !b->IsUsable() || !b->IsBoundTo(op, arg)) continue;
            // A button shrunk to nothing (hidden controls) cannot be pressed by a player.
            if (auto* r = o.GetComponent<RectTransform>()) {
                const Rect rect = r->placement().rect;
                if (rect.width <= 0 || rect.height <= 0) continue;
            }
            found = b;
        }
    });
    return found;
}

// Presses a button by its operation. The events go straight to its object without a hit test, so a
// button under another element is pressed too. True means that a button was found, not that its
// operation succeeded.
bool UISystem::Press(std::string_view op, int arg) {
    Button* b = FindButton(op, arg);
    if (!b) return false;
    Object& o = b->gameObject();
    // The middle of the screen serves a button without a RectTransform; otherwise the events carry
    // the button's own centre, turned as it is drawn.
    Vec2 at{screenSize.x / 2, screenSize.y / 2};
    if (auto* rt = o.GetComponent<RectTransform>()) {
        const CanvasPlacement place = rt->placement();
        at = CanvasToScreen(place.ToCanvas(place.rect.center()));
    }
    // The press must come before the release: SendUp reads the receiver that SendDown stored.
    SendDown(o, at);
    SendUp(o, at);
    return true;
}

// Finds the first active object carrying a component of that type name. The component itself may
// be disabled.
Object* UISystem::FindElementWith(std::string_view type) const {
    Object* found = nullptr;
    rt_->ForEachObject([&](Object& o) {
        if (found || o.destroyed() || !o.activeInHierarchy()) return;
        for (auto& c : o.components())
            if (type == c->typeName()) found = &o;
    });
    return found;
}

}  // namespace sky
