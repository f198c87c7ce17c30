// Registration and the small behaviours of the UI components.
#include <algorithm>
#include <cmath>

#include "platform/core/Registry.h"
#include "platform/core/SceneLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Operations.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

namespace sky {

SKY_REGISTER_COMPONENT(RectTransform);
SKY_REGISTER_COMPONENT(Canvas);
SKY_REGISTER_COMPONENT(CanvasGroup);
SKY_REGISTER_COMPONENT(RectMask);
SKY_REGISTER_COMPONENT(TouchOnly);
SKY_REGISTER_COMPONENT(Text);
SKY_REGISTER_COMPONENT(Image);
SKY_REGISTER_COMPONENT(Slider);
SKY_REGISTER_COMPONENT(Button);
SKY_REGISTER_COMPONENT(UnavailableLook);

namespace {
constexpr float kPi = 3.14159265358979f;
}  // namespace

// The corners go round the rectangle, starting at (x, y), each carried through the turn.
std::array<Vec2, 4> CanvasPlacement::corners() const {
    const Rect& r = rect;
    return {ToCanvas({r.x, r.y}), ToCanvas({r.x + r.width, r.y}),
            ToCanvas({r.x + r.width, r.y + r.height}), ToCanvas({r.x, r.y + r.height})};
}

// The upright box round the turned corners: a 100 x 20 rectangle after a quarter turn is bounded
// by 20 x 100. Without a turn the rectangle is returned as it is, free of rounding.
Rect CanvasPlacement::bounds() const {
    if (!turned()) return rect;
    const auto c = corners();
    Vec2 lo = c[0], hi = c[0];
    for (const Vec2& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Rect RectTransform::canvasRect() const {
    return placement().bounds();
}

// The turn of a rotation about the screen normal (its twist about z), in radians; turns about x
// and y do not show on a flat canvas.
float RectTransform::TurnOf(const Quat& q) {
    // A quarter turn has z = w = 0.7071, so atan2 gives pi/4 and the result is pi/2. The test for
    // zero gives an exact 0 even when w is -1, where the formula would give a full turn; PlaceIn
    // compares with exact zero for its short path.
    return q.z == 0.f ? 0.f : 2.f * std::atan2(q.z, q.w);
}

void RectTransform::LayoutChanged() {
    if (attached()) runtime().NoteLayoutChange();
}

RectTransform::Frame RectTransform::FrameBelow(const Object& o) {
    // The nearest RectTransform from `o` up, or the whole canvas. Objects between (not
    // canvases) add their turn.
    Frame f;
    const Vec2 canvas = UISystem::Of(o.runtime()).CanvasSize();
    f.parent.rect = Rect{0, 0, canvas.x, canvas.y};
    for (const Object* p = &o; p; p = p->parent()) {
        if (auto* prt = p->GetComponent<RectTransform>()) {
            // placement() comes back to FrameBelow for its own parent, so the recursion climbs to
            // the root. The turns gathered on the way to this parent stay separate, and PlaceIn
            // adds them.
            f.parent = prt->placement();
            f.parentScale = p->transform().lossyScale();
            break;
        }
        if (!p->GetComponent<Canvas>()) f.turns.push_back(TurnOf(p->transform().localRotation()));
    }
    return f;
}

CanvasPlacement RectTransform::placement() const {
    if (const Object* p = gameObject().parent()) return PlaceIn(FrameBelow(*p));
    Frame f;
    const Vec2 canvas = UISystem::Of(runtime()).CanvasSize();
    f.parent.rect = Rect{0, 0, canvas.x, canvas.y};
    return PlaceIn(f);
}

CanvasPlacement RectTransform::PlaceIn(const Frame& frame) const {
    const CanvasPlacement& parent = frame.parent;
    const Vec3& parentScale = frame.parentScale;
    float turn = TurnOf(transform().localRotation());
    for (float t : frame.turns) turn += t;
    // Laid out in the parent's unturned frame.
    const Rect& parentRect = parent.rect;
    const Vec3 lp = transform().localPosition();
    const Vec3 s = transform().lossyScale();
    // When stretched, size_ is what is taken off the parent's size, before scaling: a parent 800
    // wide at scale 2 with size_.x of 20 gives 400 - 20 = 380, which an element scale of 2 turns
    // into 760. The floor of 1e-6 avoids dividing by a parent scale of zero.
    Vec2 sz = size_;
    if (stretch_)
        sz = Vec2(parentRect.width / std::max(1e-6f, parentScale.x),
                  parentRect.height / std::max(1e-6f, parentScale.y)) -
             size_;
    // This is where the pivot lands. In a parent 800 wide at x 0, an anchor of 0.5 and a local x
    // of 10 at parent scale 2 give 420; an element 100 wide with a pivot of 0.5 then starts at
    // 370.
    const Vec2 origin{parentRect.x + parentRect.width * anchor_.x + lp.x * parentScale.x,
                      parentRect.y + parentRect.height * anchor_.y + lp.y * parentScale.y};
    const float w = sz.x * s.x, h = sz.y * s.y;
    // The copy brings the parent's turn and offset along, so an element with no turn of its own
    // still turns with its parent.
    CanvasPlacement out = parent;
    out.rect = Rect{origin.x - w * pivot_.x, origin.y - h * pivot_.y, w, h};
    if (turn == 0.f) return out;
    // Turned about its pivot, then carried by the parent's turn: the pivot lands where the
    // parent puts it, and the frame turns by the sum of the turns.
    float total = std::remainder(parent.radians + turn, 2 * kPi);
    // remainder can return either end of -pi to pi; moving the lower end up leaves one value for a
    // half turn.
    if (total <= -kPi) total += 2 * kPi;
    out.radians = total;
    out.cosTurn = std::cos(total);
    out.sinTurn = std::sin(total);
    const Vec2 pivotOnCanvas = parent.ToCanvas(origin);
    // Chosen so that turning origin and adding the offset gives pivotOnCanvas. For a pivot at
    // (100, 50) in an unturned parent and a quarter turn, origin turns to (-50, 100), so the
    // offset is (150, -50).
    out.offset = pivotOnCanvas - Vec2(out.cosTurn * origin.x - out.sinTurn * origin.y,
                                      out.sinTurn * origin.x + out.cosTurn * origin.y);
    return out;
}

void Image::SetFillAmount(float f) {
    fillAmount_ = Clamp01(f);
}

void Slider::SetValue(float v) {
    value_ = Clamp01(v);
}

// A press sets the value at once from the pointer's place along the width: x 150 on a slider
// reaching from 100 to 300 gives 0.25. Beyond either end, SetValue clamps to 0 or 1.
void Slider::OnPointerDown(const PointerEvent& e) {
    if (!interactable) return;
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    // Along the slider's own width, however it is turned.
    const CanvasPlacement at = rt->placement();
    const Rect& r = at.rect;
    const Vec2 p = at.FromCanvas(UISystem::Of(runtime()).ScreenToCanvas(e.position));
    // A slider without width keeps its value instead of dividing by zero.
    if (r.width > 0) SetValue((p.x - r.x) / r.width);
}

void Slider::OnDrag(const PointerEvent& e) {
    // The value comes from the absolute position, so a drag needs no delta and passes the same
    // interactable test as a press.
    OnPointerDown(e);
}

// With kNoArg, a binding of the operation matches whatever argument it carries.
bool Button::IsBoundTo(std::string_view op, int arg) const {
    for (auto& b : onClick)
        if (b.op == op && (arg == ButtonBinding::kNoArg || b.arg == arg)) return true;
    return false;
}

// The button's own flag is not enough: one enabled group, on it or above it, that is not
// interactable makes it unusable too.
bool Button::IsUsable() const {
    return interactable && isActiveAndEnabled() && UISystem::GroupInteractable(gameObject());
}

void Button::OnPointerClick(const PointerEvent&) {
    if (IsUsable()) Click();
}

// Returns an empty string for a good binding, otherwise the first problem found. The operation is
// looked up first because the argument and target tests read its entry.
std::string Button::CheckBinding(const ButtonBinding& b, Runtime& rt) {
    const auto* e = Operations::Instance().Find(b.op);
    if (!e) return "no operation \"" + b.op + "\"";
    if (e->takesInt && !b.hasArg()) return "\"" + b.op + "\" takes an integer (\"arg\")";
    if (!e->takesInt && b.hasArg()) return "\"" + b.op + "\" takes no argument";
    if (b.target && !e->find(*b.target))
        return "\"" + b.target->path() + "\" carries no " + e->type;
    (void)rt;
    return {};
}

// Remembers which bindings came with a target. Click can then tell a target that has gone, which
// is an error, from one that was never set, which starts a search.
void Button::Awake() {
    for (auto& b : onClick)
        if (b.target) b.targeted = true;
}

// Runs the bindings in order, then the listeners. It does not ask IsUsable; OnPointerClick does
// that before calling. A binding that cannot be resolved is logged and skipped, and those after it
// still run.
void Button::Click() {
    Runtime& rt = runtime();
    // Copy: a binding may load a scene or change this button's bindings.
    auto bindings = onClick;
    for (auto& b : bindings) {
        const auto* e = Operations::Instance().Find(b.op);
        if (!e) {
            log::Error("{}: no operation \"{}\"", Describe(), b.op);
            continue;
        }
        Component* target = nullptr;
        if (b.target) {
            target = e->find(*b.target);
        } else if (b.targeted) {
            log::Error("{}: the target of \"{}\" is gone", Describe(), b.op);
            continue;
        } else {
            // Without a target, the first active object for which find returns a component is
            // taken; once target is set, the remaining objects are passed over.
            rt.ForEachObject([&](Object& o) {
                if (target || o.destroyed() || !o.activeInHierarchy()) return;
                target = e->find(o);
            });
            if (!target)  // an inactive controller still answers its buttons
                rt.ForEachObject([&](Object& o) {
                    if (!target && !o.destroyed()) target = e->find(o);
                });
        }
        if (!target) {
            log::Error("{}: \"{}\" has no {} to run on", Describe(), b.op, e->type);
            continue;
        }
        const int arg = b.hasArg() ? b.arg : 0;
        rt.Guard(target, b.op, [&] { e->call(*target, arg); });
    }
    // Copied as the bindings are, so that a listener that changes listeners_ does not disturb this
    // loop.
    auto listeners = listeners_;
    for (auto& l : listeners) rt.Guard(this, "onClick", l);
}

// Bindings are checked with the scene: a button bound to nothing that exists is a load error.
static const bool sky_button_check = [] {
    // The constant exists for its initializer, which adds the check once at start-up. The index in
    // the message counts from 0, so the second binding of a button is reported as onClick[1].
    SceneLoader::AddCheck([](Scene& scene, std::vector<std::string>& problems) {
        scene.ForEach([&](Object& o) {
            for (auto* b : o.GetComponents<Button>())
                for (std::size_t i = 0; i < b->onClick.size(); ++i) {
                    const std::string why = Button::CheckBinding(b->onClick[i], o.runtime());
                    if (!why.empty())
                        problems.push_back(o.path() + ":Button.onClick[" + std::to_string(i) +
                                           "]: " + why);
                }
        });
    });
    return true;
}();

}  // namespace sky
