#include "platform/ui/UISystem.h"

#include <algorithm>

#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace sky {

UISystem& UISystem::Of(Runtime& rt) {
    UISystem& ui = rt.global<UISystem>();
    ui.rt_ = &rt;
    return ui;
}

float UISystem::Scale() const {
    const float k =
        std::min(screenSize.x / Canvas::kReferenceWidth, screenSize.y / Canvas::kReferenceHeight);
    const float ui = uiScale >= 0.5f && uiScale <= 2.f ? uiScale : 1.f;
    return k > 1e-6f ? k * ui : ui;
}

Vec2 UISystem::CanvasSize() const {
    return screenSize / Scale();
}

Vec2 UISystem::ScreenToCanvas(Vec2 s) const {
    const float k = Scale();
    return {s.x / k, (screenSize.y - s.y) / k};
}

Vec2 UISystem::CanvasToScreen(Vec2 c) const {
    const float k = Scale();
    return {c.x * k, screenSize.y - c.y * k};
}

bool UISystem::ClipRect(const Object& o, Rect* clip) {
    bool any = false;
    Rect r;
    for (const Object* p = o.parent(); p; p = p->parent()) {
        auto* m = p->GetComponent<RectMask>();
        auto* prt = p->GetComponent<RectTransform>();
        if (!m || !m->enabled() || !prt) continue;
        const Rect b = prt->canvasRect();
        if (!any) {
            r = b;
        } else {
            const float x0 = std::max(r.x, b.x), y0 = std::max(r.y, b.y);
            const float x1 = std::min(r.x + r.width, b.x + b.width),
                        y1 = std::min(r.y + r.height, b.y + b.height);
            r = Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
        }
        any = true;
    }
    if (any && clip) *clip = r;
    return any;
}

float UISystem::GroupAlpha(const Object& o) {
    float a = 1;
    for (const Object* p = &o; p; p = p->parent())
        if (auto* g = p->GetComponent<CanvasGroup>(); g && g->enabled()) a *= g->alpha;
    return a;
}

bool UISystem::GroupInteractable(const Object& o) {
    for (const Object* p = &o; p; p = p->parent())
        if (auto* g = p->GetComponent<CanvasGroup>(); g && g->enabled() && !g->interactable)
            return false;
    return true;
}

static bool BlocksRaycasts(const Object& o) {
    for (const Object* p = &o; p; p = p->parent())
        if (auto* g = p->GetComponent<CanvasGroup>(); g && g->enabled() && !g->blocksRaycasts)
            return false;
    return true;
}

std::vector<Object*> UISystem::DrawOrder() const {
    std::vector<std::pair<int, Object*>> canvases;
    rt_->ForEachObject([&](Object& o) {
        if (o.destroyed() || !o.activeInHierarchy()) return;
        auto* c = o.GetComponent<Canvas>();
        if (!c || !c->enabled()) return;
        // Nested canvases draw with their parent.
        for (Object* p = o.parent(); p; p = p->parent())
            if (p->GetComponent<Canvas>()) return;
        canvases.emplace_back(c->sortingOrder, &o);
    });
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<Object*> out;
    auto walk = [&](auto& self, Object& o) -> void {
        if (o.destroyed() || !o.activeInHierarchy()) return;
        if (!touchInUse)
            if (auto* t = o.GetComponent<TouchOnly>(); t && t->enabled()) return;
        if (o.GetComponent<RectTransform>()) out.push_back(&o);
        for (auto& ch : o.children()) self(self, *ch);
    };
    for (auto& [order, c] : canvases) walk(walk, *c);
    return out;
}

Object* UISystem::HitTest(Vec2 screen) const {
    const Vec2 p = ScreenToCanvas(screen);
    auto order = DrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Object* o = *it;
        bool target = false;
        if (auto* img = o->GetComponent<Image>(); img && img->enabled() && img->raycastTarget)
            target = true;
        if (auto* txt = o->GetComponent<Text>(); txt && txt->enabled() && txt->raycastTarget)
            target = true;
        if (!target || !BlocksRaycasts(*o)) continue;
        // Clipped away by a mask: not there for the pointer either.
        if (Rect clip; ClipRect(*o, &clip) && !clip.Contains(p)) continue;
        // The rectangle as drawn: turned with the element and its parents.
        if (o->GetComponent<RectTransform>()->ContainsCanvasPoint(p)) return o;
    }
    return nullptr;
}

Object* UISystem::Receiver(Object* hit) const {
    for (Object* o = hit; o; o = o->parent())
        for (auto& c : o->components())
            if ((c->phases() & phase::Pointer) && c->isActiveAndEnabled()) return o;
    return nullptr;
}

template <class F>
static void Deliver(Runtime& rt, Object& o, const char* op, F&& f) {
    std::vector<Component*> cs;
    for (auto& c : o.components())
        if ((c->phases() & phase::Pointer) && c->isActiveAndEnabled()) cs.push_back(c.get());
    for (Component* c : cs) rt.Guard(c, op, [&] { f(*c); });
}

void UISystem::SendDown(Object& element, Vec2 screen, int id) {
    PointerEvent e{screen, {0, 0}, id};
    Object* r = Receiver(&element);
    if (!r) return;
    pressed_[id & 3] = Ref<Object>(r);
    lastPos_[id & 3] = screen;
    Deliver(*rt_, *r, "OnPointerDown", [&](Component& c) { c.OnPointerDown(e); });
}

void UISystem::SendUp(Object& element, Vec2 screen, int id) {
    PointerEvent e{screen, {0, 0}, id};
    Object* pressed = pressed_[id & 3].get();
    pressed_[id & 3].reset();
    Object* r = pressed ? pressed : Receiver(&element);
    if (!r) return;
    Deliver(*rt_, *r, "OnPointerUp", [&](Component& c) { c.OnPointerUp(e); });
    if (Receiver(&element) == r && !r->destroyed())
        Deliver(*rt_, *r, "OnPointerClick", [&](Component& c) { c.OnPointerClick(e); });
}

void UISystem::SendDrag(Object& element, Vec2 screen, Vec2 delta, int id) {
    PointerEvent e{screen, delta, id};
    Object* r = pressed_[id & 3].get();
    if (!r) r = Receiver(&element);
    if (!r) return;
    Deliver(*rt_, *r, "OnDrag", [&](Component& c) { c.OnDrag(e); });
}

Object* UISystem::PointerDown(Vec2 screen, int id) {
    Object* hit = HitTest(screen);
    if (!hit) return nullptr;
    SendDown(*hit, screen, id);
    return Receiver(hit);
}

Object* UISystem::PointerUp(Vec2 screen, int id) {
    Object* hit = HitTest(screen);
    Object* pressed = pressed_[id & 3].get();
    if (!pressed) return nullptr;
    PointerEvent e{screen, {0, 0}, id};
    pressed_[id & 3].reset();
    Deliver(*rt_, *pressed, "OnPointerUp", [&](Component& c) { c.OnPointerUp(e); });
    if (hit && Receiver(hit) == pressed && !pressed->destroyed())
        Deliver(*rt_, *pressed, "OnPointerClick", [&](Component& c) { c.OnPointerClick(e); });
    return pressed;
}

void UISystem::Drag(Vec2 screen, Vec2 delta, int id) {
    Object* pressed = pressed_[id & 3].get();
    if (!pressed) return;
    PointerEvent e{screen, delta, id};
    Deliver(*rt_, *pressed, "OnDrag", [&](Component& c) { c.OnDrag(e); });
}

Object* UISystem::HoveredButton(Vec2 screen) const {
    for (Object* o = HitTest(screen); o; o = o->parent())
        if (auto* b = o->GetComponent<Button>(); b && b->isActiveAndEnabled())
            return b->IsUsable() ? o : nullptr;
    return nullptr;
}

ButtonLook UISystem::LookOf(const Object& element, const Object* hovered) {
    for (const Object* o = &element; o; o = o->parent()) {
        auto* b = o->GetComponent<Button>();
        if (!b || !b->enabled()) continue;
        if (!b->IsUsable()) return ButtonLook::Unavailable;
        if (auto* u = o->GetComponent<UnavailableLook>();
            u && u->enabled() && u->whileActive && u->whileActive->activeInHierarchy())
            return ButtonLook::Unavailable;
        return o == hovered ? ButtonLook::Hovered : ButtonLook::Plain;
    }
    return ButtonLook::Plain;
}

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

bool UISystem::Press(std::string_view op, int arg) {
    Button* b = FindButton(op, arg);
    if (!b) return false;
    Object& o = b->gameObject();
    Vec2 at{screenSize.x / 2, screenSize.y / 2};
    if (auto* rt = o.GetComponent<RectTransform>()) {
        const CanvasPlacement place = rt->placement();
        at = CanvasToScreen(place.ToCanvas(place.rect.center()));
    }
    SendDown(o, at);
    SendUp(o, at);
    return true;
}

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
