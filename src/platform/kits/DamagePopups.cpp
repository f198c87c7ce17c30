/*
 * Keeps a list of floating texts on one object per Runtime that outlives scene loads. Show finds
 * or creates that object and appends a popup with age zero. Update ages, raises and expires the
 * popups, then OnGUI projects each one through the main camera and draws it with an alpha that
 * falls as it ages.
 */
#include "platform/kits/DamagePopups.h"

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/render/Renderers.h"
#include "platform/ui/Gui.h"

namespace sky {

SKY_REGISTER_COMPONENT(DamagePopups);

namespace {
struct PopupsHandle {
    Ref<DamagePopups> instance;
};

// Screen pixels (origin upper left) of a world point through the main camera; false behind it.
bool ToScreen(Runtime& rt, const Vec3& p, Vec2* out) {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    Camera* cam = Camera::Main(rt);
    if (!cam) {
        *out = {w / 2, h / 2};
        // Without a main camera the text is still shown, at the centre of the screen.
        return true;
    }
    const Transform& t = cam->transform();
    const Vec3 local = glm::inverse(t.rotation()) * (p - t.position());
    // Also keeps the divisions by local.z below away from zero.
    if (local.z <= 0.01f) return false;
    // Pixels per unit of sideways offset at depth 1: a 600-pixel height and a 60 degree view give
    // about 520, so a point 1 unit right and 10 ahead lands 52 pixels right of centre.
    const float f = (h / 2) / std::tan(glm::radians(cam->fieldOfView) / 2);
    *out = {w / 2 + local.x / local.z * f, h / 2 - local.y / local.z * f};
    return true;
}
}  // namespace

DamagePopups& DamagePopups::Initialize(Runtime& rt) {
    auto& handle = rt.global<PopupsHandle>();
    if (DamagePopups* p = handle.instance.get()) return *p;
    Object& o = rt.CreateObject("DamagePopups");
    rt.DontDestroyOnLoad(o);
    handle.instance = &o.AddComponent<DamagePopups>();
    return *handle.instance;
}

bool DamagePopups::initialized(Runtime& rt) {
    auto* h = rt.service<PopupsHandle>();
    // Only looks the handle up and, unlike Initialize, creates no popups object.
    return h && h->instance;
}

void DamagePopups::Show(const std::string& text, const Vec3& at) {
    Initialize(Runtime::Current()).Add(text, at);
}

void DamagePopups::Add(const std::string& text, const Vec3& at) {
    popups_.push_back({text, at, 0});
}

void DamagePopups::Update() {
    const float dt = Time::deltaTime();
    for (auto& p : popups_) {
        p.age += dt;
        p.position.y += riseSpeed * dt;
    }
    std::erase_if(popups_, [&](const Popup& p) { return p.age >= lifeTime; });
}

void DamagePopups::OnGUI() {
    for (const auto& p : popups_) {
        Vec2 s;
        if (!ToScreen(runtime(), p.position, &s)) continue;
        GuiStyle style;
        style.alignment = TextAnchor::MiddleCenter;
        style.fontSize = fontSize;
        style.color = color;
        // Alpha falls linearly, to 75% at a quarter of the lifetime; the floor avoids dividing by
        // a zero lifeTime.
        style.color.a = color.a * (1 - p.age / std::max(1e-3f, lifeTime));
        Gui::Label(Rect{s.x - 60, s.y - 15, 120, 30}, p.text, style);
    }
}

}  // namespace sky
