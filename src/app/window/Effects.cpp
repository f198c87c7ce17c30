#include "app/window/Effects.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <unordered_map>

#include "combat/GetWeaponLauncher.h"
#include "gameplay/PT07GamePlay.h"
#include "gameplay/PlayerCheck.h"
#include "platform/kits/EnemyAircraft.h"
#include "platform/kits/FlightHud.h"
#include "platform/kits/FlightModel.h"
#include "platform/kits/Health.h"
#include "platform/kits/Launcher.h"
#include "platform/kits/Minimap.h"
#include "platform/kits/Munition.h"
#include "platform/kits/WeaponRack.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/ui/Catalogue.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

namespace skyshift::window {

using namespace sky;

namespace {

constexpr float kMarkerTime = 0.25f;
constexpr float kFlashTime = 0.7f;
constexpr float kShakeTime = 0.3f;
constexpr float kRecentShot = 2.5f;  // a hit this soon after the player fired is the player's
constexpr float kLowHealth = 0.3f;   // of the mission's hit points
constexpr float kAimRange = 250.f;
constexpr float kMarkRange = 600.f;   // enemies marked up to this far
constexpr float kRoundSpeed = 220.f;  // the player's gun rounds
constexpr float kLeadRange = 330.f;   // as far as they fly
constexpr float kLeadCone = 30.f;     // degrees off the nose for a lead mark

// A deterministic spread for the look (the game's own random source is the game's).
float Rand(unsigned& s) {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>((s >> 8) & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

float SizeOf(const Object& o) {
    // The widest solid collider of the object, scaled; a car-sized guess without one.
    float best = 0;
    for (auto* c : o.GetComponents<BoxCollider>())
        best = std::max(best, glm::length(c->size * glm::abs(o.transform().lossyScale())));
    return best > 0 ? std::clamp(best * 0.5f, 1.5f, 8.f) : 2.5f;
}

ImU32 Col(int r, int g, int b, float a) {
    return IM_COL32(r, g, b, static_cast<int>(std::clamp(a, 0.f, 1.f) * 255));
}

}  // namespace

Effects::Effects(Runtime& rt) : rt_(rt) {
    rt_.AddSystem(this);
}
Effects::~Effects() {
    rt_.RemoveSystem(this);
}

Object* Effects::Player() const {
    PT07GamePlay* gp = PT07GamePlay::gamePlayScript.get();
    Object* p = gp ? gp->mainPlayer.get() : nullptr;
    return p && p->activeInHierarchy() && !p->destroyed() ? p : nullptr;
}

void Effects::SceneChanged() {
    tracked_.clear();
    shots_.clear();
    puffs_.clear();
    explosions_.clear();
    marker_ = flash_ = shake_ = 0;
    lowHealth_ = false;
}

void Effects::ObjectDestroyed(Object& o) {
    // A vehicle destroyed by its last hit: its explosion. The health component untags a dead
    // player or enemy before it goes; a scene being left frees live, tagged ones.
    if (!o.CompareTag("Untagged")) return;
    for (auto& t : tracked_)
        if (t.raw == &o && t.hp > 0) {
            if (now_ - lastPlayerShot_ < kRecentShot && !o.CompareTag("Player"))
                marker_ = kMarkerTime;
            Death(o.transform().position(), t.size);
            t.hp = 0;
        }
}

void Effects::Death(const Vec3& at, float size) {
    Explosion e;
    e.at = at;
    e.size = size;
    for (int i = 0; i < 12; ++i) {
        const float a = Rand(seed_) * 6.2832f, up = 6 + Rand(seed_) * 10;
        const float out = 4 + Rand(seed_) * 8;
        e.debris.push_back({at + Vec3(0, 0.5f, 0), Vec3(std::cos(a) * out, up, std::sin(a) * out),
                            Vec3(Rand(seed_), Rand(seed_), Rand(seed_)) * 720.f,
                            0.25f + Rand(seed_) * 0.45f});
    }
    explosions_.push_back(std::move(e));
    if (play) play("Explosion", 1.f);
}

void Effects::PlayerHit(const std::vector<Shot>& gone) {
    Object* me = Player();
    if (!me) return;
    const Vec3 at = me->transform().position();
    // The round that hit came from the shooter: back along its flight. Else the nearest enemy.
    hitFrom_ = Vec3(0);
    float best = 12;
    for (const Shot& s : gone)
        if (s.enemy && math::Distance(s.last, at) < best) {
            best = math::Distance(s.last, at);
            hitFrom_ = -s.forward;
        }
    if (hitFrom_ == Vec3(0)) {
        float nearest = 400;
        for (Object* e : rt_.FindObjectsWithTag("Enemy"))
            if (const float d = math::Distance(e->transform().position(), at);
                d < nearest && d > 1e-3f) {
                nearest = d;
                hitFrom_ = (e->transform().position() - at) / d;
            }
    }
    flash_ = kFlashTime;
    shake_ = kShakeTime;
    if (play) play("Hit", 1.f);
}

void Effects::EndFrame() {
    const float dt = GameClock::Seconds(rt_.clock().deltaUnscaled);
    const bool running = rt_.clock().timeScale > 0 && rt_.clock().deltaScaled > 0;
    now_ += dt;
    marker_ = std::max(0.f, marker_ - dt);
    flash_ = std::max(0.f, flash_ - dt);
    shake_ = std::max(0.f, shake_ - dt);
    if (running) {
        for (auto& e : explosions_) e.age += dt;
        std::erase_if(explosions_, [](const Explosion& e) { return e.age > 3.f; });
        for (auto& p : puffs_) p.age += dt;
        std::erase_if(puffs_, [](const Puff& p) { return p.age > p.life; });
    }
    Object* me = Player();

    // Shots: new ones are noted (a player's shot makes the next hits the player's), missiles
    // leave smoke, and the enemy rounds that are gone may be what hit the player.
    std::unordered_map<const Object*, std::size_t> knownShots;
    for (std::size_t i = 0; i < shots_.size(); ++i)
        if (Object* o = shots_[i].object.get()) knownShots[o] = i;
    std::vector<Shot> shots;
    std::vector<bool> alive(shots_.size(), false);
    for (Munition* m : rt_.FindObjectsOfType<Munition>()) {
        Object& o = m->gameObject();
        if (o.destroyed()) continue;
        const Vec3 p = o.transform().position();
        auto it = knownShots.find(&o);
        Shot s;
        if (it != knownShots.end()) {
            s = shots_[it->second];
            alive[it->second] = true;
        } else {
            s.object = &o;
            s.from = p;
            s.enemy = o.CompareTag("EnemyBullet");
            s.missile = m->explosive;
            if (me && m->shooter.get() == me) lastPlayerShot_ = now_;
        }
        s.last = p;
        s.forward = o.transform().forward();
        if (s.missile && running && (s.smokeDue -= dt) <= 0) {
            puffs_.push_back({p - s.forward * 0.8f, 0, 1.4f + Rand(seed_) * 0.6f});
            s.smokeDue = 0.025f;
        }
        shots.push_back(s);
    }
    std::vector<Shot> gone;  // the shots that ended this frame
    for (std::size_t i = 0; i < shots_.size(); ++i)
        if (!alive[i]) gone.push_back(shots_[i]);
    shots_ = std::move(shots);

    // Health: a fall on the player's form is a hit taken, on anything else soon after the
    // player fired a hit made; a fall to nothing is a death.
    std::unordered_map<const Object*, std::size_t> known;
    for (std::size_t i = 0; i < tracked_.size(); ++i)
        if (Object* o = tracked_[i].object.get()) known[o] = i;
    std::vector<Tracked> next;
    bool playerHit = false;
    rt_.ForEachObject([&](Object& o) {
        if (o.destroyed()) return;
        auto* h = o.GetComponent<IHealth>();
        if (!h) return;
        auto it = known.find(&o);
        if (!o.activeInHierarchy() && it == known.end()) return;
        Tracked t;
        t.object = &o;
        t.raw = &o;
        t.hp = h->hitPoints();
        t.position = o.transform().position();
        t.size = SizeOf(o);
        if (it != known.end()) {
            const Tracked& was = tracked_[it->second];
            // Bodies move on the physics steps, which some frames lack: the velocity is the last
            // move over the time since the one before.
            t.velocity = was.velocity;
            t.still = was.still + dt;
            if (t.position != was.position && running) {
                t.velocity = (t.position - was.position) / std::max(t.still, 1e-3f);
                t.still = 0;
            }
            const int before = was.hp;
            if (t.hp < before && before > 0) {
                if (&o == me)
                    playerHit = true;
                else if (now_ - lastPlayerShot_ < kRecentShot)
                    marker_ = kMarkerTime;
                if (t.hp <= 0) Death(t.position, t.size);
            }
        }
        if (o.activeInHierarchy()) next.push_back(t);
    });
    tracked_ = std::move(next);
    if (playerHit) PlayerHit(gone);

    // Low health: a warning beep each second while it lasts.
    lowHealth_ = false;
    if (PT07GamePlay* gp = PT07GamePlay::gamePlayScript.get(); gp && me && gp->maxHealth > 0)
        if (auto* h = me->GetComponent<IHealth>())
            lowHealth_ = h->hitPoints() > 0 && h->hitPoints() < gp->maxHealth * kLowHealth;
    if (lowHealth_ && running && (lowBeep_ -= dt) <= 0) {
        lowBeep_ = 1.f;
        if (play) play("Beep", 0.6f);
    }
    if (!lowHealth_) lowBeep_ = 0;
}

bool Effects::Homing(const Object& me) {
    auto* holder = me.GetComponent<GetWeaponLauncher>();
    const Launcher* l = holder ? holder->wp.get() : nullptr;
    return l && l->homing;
}

bool Effects::BattleArea(const Object& me, Vec3* aim, float* away) const {
    // The active mission's zone where the missiles home: the way to its middle at the player's
    // height (within the city's), and how far off its nearest side is on the ground.
    const Object* zone = nullptr;
    for (PlayerCheck* c : rt_.FindObjectsOfType<PlayerCheck>())
        if (c->isActiveAndEnabled()) zone = &c->gameObject();
    if (!zone) return false;
    const Vec3 mine = me.transform().position();
    Vec3 centre = zone->transform().position(), half(0);
    if (auto* box = zone->GetComponent<BoxCollider>()) {
        centre += box->center;
        half = box->size * glm::abs(zone->transform().lossyScale()) * 0.5f;
    }
    const Vec3 off = glm::max(glm::abs(mine - centre) - half, Vec3(0));
    if (aim) *aim = Vec3(centre.x, std::clamp(mine.y, 1.f, 40.f), centre.z);
    if (away) *away = glm::length(Vec3(off.x, 0, off.z));
    return true;
}

void Effects::DrawHoming(ImDrawList* dl, const Object& me, float x, float y, float k) const {
    auto* holder = me.GetComponent<GetWeaponLauncher>();
    Launcher* l = holder ? holder->wp.get() : nullptr;
    if (!l) return;
    // Missiles home only where the mission lets them; elsewhere they fly straight.
    const std::string shown = Tr(l->homing ? "HOMING" : "NO HOMING");
    const char* text = shown.c_str();
    const ImU32 col = l->homing ? Col(255, 176, 0, 1) : Col(220, 220, 220, 0.75f);
    ImFont* font = ImGui::GetFont();
    const float size = 15 * k;
    const ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, text);
    const ImVec2 at(x - ts.x / 2, y);
    dl->AddText(font, size, ImVec2(at.x + k, at.y + k), Col(0, 0, 0, 0.8f), text);
    dl->AddText(font, size, at, col, text);
    // Outside the battle area, how far it is (the amber mark or edge arrow shows the way).
    float away = 0;
    if (l->homing || !BattleArea(me, nullptr, &away) || away <= 0) return;
    const std::string more = Fill(Tr("battle area {} m"), {fmt::format("{:.0f}", away)});
    const ImVec2 ms = font->CalcTextSizeA(size, FLT_MAX, 0, more.c_str());
    const ImVec2 mat(x - ms.x / 2, y + ts.y + 2 * k);
    dl->AddText(font, size, ImVec2(mat.x + k, mat.y + k), Col(0, 0, 0, 0.8f), more.c_str());
    dl->AddText(font, size, mat, Col(255, 176, 0, 1), more.c_str());
}

void Effects::DrawEnemies(ImDrawList* dl, const glm::mat4& vp, const ViewPose& view, float fovY,
                          float fw, float fh, const std::vector<ImVec4>& crosshair) const {
    const float k = fh / 720.f, margin = 30 * k;
    ImFont* font = ImGui::GetFont();
    const Vec3 eye = view.eye;
    // Foes are red, or with the colour-blind-safe palette the minimap's orange (their shape, a
    // chevron over them or an arrow at the edge, is theirs alone either way). The way to the
    // battle area is amber, or white beside that orange.
    const bool safe = UISystem::Of(rt_).colourBlindPalette;
    const ImU32 red = safe ? Col(230, 159, 0, 1) : Col(255, 70, 70, 1), shade = Col(0, 0, 0, 0.7f),
                amber = safe ? Col(240, 240, 240, 1) : Col(255, 176, 0, 1);
    auto label = [&](const std::string& text, ImVec2 at, float size) {
        const ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, text.c_str());
        const ImVec2 p(at.x - ts.x / 2, at.y - ts.y / 2);
        dl->AddText(font, size, ImVec2(p.x + k, p.y + k), shade, text.c_str());
        dl->AddText(font, size, p, Col(255, 225, 225, 1), text.c_str());
    };
    // Which way is ahead on the ground: the bearing of an enemy off the screen is taken about
    // it, whatever the view's pitch (looking straight up or down, the view's up is ahead).
    Vec3 aheadFlat(view.forward.x, 0, view.forward.z);
    if (glm::length(aheadFlat) < 0.2f) aheadFlat = Vec3(view.up.x, 0, view.up.z) * -view.forward.y;
    aheadFlat = glm::length(aheadFlat) > 1e-4f ? glm::normalize(aheadFlat) : Vec3(0, 0, 1);
    const Vec3 rightFlat(aheadFlat.z, 0, -aheadFlat.x);
    const float halfWide =
        glm::degrees(std::atan(std::tan(glm::radians(fovY) / 2) * fw / std::max(fh, 1.f)));
    struct Arrow {
        Vec2 d;        // the way it points, on the screen (y down)
        int edge = 0;  // 0 top, 1 right, 2 bottom, 3 left
        float along = 0;
        std::string text;
        bool zone = false;  // the way to the battle area, not an enemy
    };
    std::vector<Arrow> arrows;
    Object* me = Player();
    const FlightModel* flight = me ? me->GetComponent<FlightModel>() : nullptr;
    // The HUD's own band along the top (counters, timer; in the air the speed, height and lock
    // lines under them): marks stay below it. It grows with the UI scale, as the HUD does.
    const float top = (flight ? 146 : 96) * k * UISystem::Of(rt_).AppliedUiScale();
    // The minimap and its frame: nothing is drawn over it.
    Rect map{0, 0, 0, 0};
    if (const Minimap* mm = rt_.FindObjectOfType<Minimap>(); mm && mm->visible)
        map = mm->ScreenRect();
    const float mapPad = 40 * k;
    auto onMap = [&](ImVec2 q) {
        return map.width > 0 && q.x >= map.x - mapPad && q.x <= map.x + map.width + mapPad &&
               q.y >= map.y - mapPad && q.y <= map.y + map.height + mapPad;
    };
    // The edge arrows keep off the minimap and the switch-form button.
    std::vector<Rect> keepOut;
    if (map.width > 0 && map.height > 0) keepOut.push_back(map);
    if (const PT07GamePlay* gp = PT07GamePlay::gamePlayScript.get())
        if (const Object* b = gp->switchModeBt.get(); b && b->activeInHierarchy())
            if (const auto* r = b->GetComponent<RectTransform>()) {
                const UISystem& ui = UISystem::Of(rt_);
                const Rect box = r->canvasRect();
                const Vec2 a = ui.CanvasToScreen({box.x, box.y}),
                           c = ui.CanvasToScreen({box.x + box.width, box.y + box.height});
                if (std::abs(b->transform().lossyScale().x) > 1e-3f)
                    keepOut.push_back(Rect{std::min(a.x, c.x), std::min(a.y, c.y),
                                           std::abs(c.x - a.x), std::abs(c.y - a.y)});
            }
    // Off the screen: an arrow on the edge, pointing the way to turn. One ahead (within the
    // view's width) points as it projects, up or down; the others by their bearing on the
    // ground: to the side, and down at the bottom for one behind.
    auto wayTo = [&](const Vec3& p, const glm::vec4& c) {
        const Vec3 to = p - eye;
        const float bearing = std::atan2(glm::dot(to, rightFlat), glm::dot(to, aheadFlat));
        Vec2 d;
        if (c.w > 0.05f && std::abs(glm::degrees(bearing)) < halfWide + 10)
            d = Vec2(c.x, -c.y);
        else
            d = Vec2(std::sin(bearing), std::max(0.f, -std::cos(bearing)));
        if (glm::length(d) < 1e-4f) d = Vec2(0, 1);
        return glm::normalize(d);
    };
    // Distance labels over the marks in view, kept from overprinting one another and the
    // crosshair.
    std::vector<ImVec4> labels = crosshair;
    auto freeLabel = [&](const std::string& text, ImVec2 at, float size) {
        const ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, text.c_str());
        const ImVec4 box(at.x - ts.x / 2 - 2 * k, at.y - ts.y / 2, at.x + ts.x / 2 + 2 * k,
                         at.y + ts.y / 2);
        for (const ImVec4& b : labels)
            if (box.x < b.z && b.x < box.z && box.y < b.w && b.y < box.w) return;
        labels.push_back(box);
        label(text, at, size);
    };
    std::vector<const Object*> locked;
    if (me)
        if (auto* rack = me->GetComponent<WeaponRack>())
            for (auto& ref : rack->launchers)
                if (Launcher* x = ref.get(); x && x->target && x->isActiveAndEnabled())
                    locked.push_back(x->target.get());
    const Tracked* lead = nullptr;
    float leadScore = 0;
    // Outside the mission's battle area (where the missiles home) the way back to it: an amber
    // mark where it lies when in view, an amber arrow on the edge when not.
    Vec3 aim(0);
    float away = 0;
    if (me && !Homing(*me) && BattleArea(*me, &aim, &away) && away > 0) {
        const glm::vec4 c = vp * glm::vec4(aim, 1);
        ImVec2 s(0, 0);
        bool seen = c.w > 0.05f;
        if (seen) {
            s = ImVec2((c.x / c.w * 0.5f + 0.5f) * fw, (0.5f - c.y / c.w * 0.5f) * fh);
            seen = s.x >= margin && s.x <= fw - margin && s.y >= top + 10 * k &&
                   s.y <= fh - margin && !onMap(s);
        }
        if (seen) {
            const float r = 9 * k;
            for (int pass = 0; pass < 2; ++pass)
                dl->AddQuad(ImVec2(s.x, s.y - r), ImVec2(s.x + r, s.y), ImVec2(s.x, s.y + r),
                            ImVec2(s.x - r, s.y), pass == 0 ? shade : amber,
                            (pass == 0 ? 4.f : 2.f) * k);
        } else {
            Arrow a;
            a.d = wayTo(aim, c);
            a.text = Fill(Tr("battle {}"), {fmt::format("{:.0f}", away)});
            a.zone = true;
            arrows.push_back(std::move(a));
        }
    }
    for (const Tracked& t : tracked_) {
        const Object* o = t.object.get();
        if (!o || !o->activeInHierarchy() || o->destroyed() || !o->CompareTag("Enemy")) continue;
        const Vec3 p = o->transform().position();
        const float dist = math::Distance(p, eye);
        if (dist > kMarkRange) continue;
        const std::string kind =
            Tr(o->GetComponent<EnemyAircraft>() ? SKY_TEXT("jet") : SKY_TEXT("car"));
        const glm::vec4 c = vp * glm::vec4(p + Vec3(0, t.size * 0.6f, 0), 1);
        ImVec2 s(0, 0);
        bool inView = c.w > 0.05f;
        if (inView) {
            s = ImVec2((c.x / c.w * 0.5f + 0.5f) * fw, (0.5f - c.y / c.w * 0.5f) * fh);
            inView = s.x >= margin && s.x <= fw - margin && s.y >= top + 10 * k &&
                     s.y <= fh - margin && !onMap(s);
        }
        if (inView) {
            // A small red chevron over it, pointing down at it.
            const float r = 7 * k;
            const ImVec2 a(s.x - r, s.y - 2 * r - 4 * k), b(s.x + r, s.y - 2 * r - 4 * k),
                tip(s.x, s.y - 4 * k);
            dl->AddTriangleFilled(a, b, tip, red);
            dl->AddTriangle(a, b, tip, shade, 1.5f * k);
            // A locked target's distance is in the lock's label.
            if (dist > 80 && std::find(locked.begin(), locked.end(), o) == locked.end())
                freeLabel(fmt::format("{:.0f}", dist), ImVec2(s.x, s.y - 3 * r - 8 * k), 14 * k);
        } else {
            Arrow arrow;
            arrow.d = wayTo(p, c);
            arrow.text = fmt::format("{} {:.0f}", kind, dist);
            arrows.push_back(std::move(arrow));
        }
        // The lead mark goes to the nearest enemy near the nose, in the air.
        if (flight && me) {
            const Vec3 to = p - me->transform().position();
            const float along = glm::length(to);
            if (along > 1e-3f && along < kLeadRange) {
                const float off = glm::degrees(std::acos(
                    std::clamp(glm::dot(to / along, me->transform().forward()), -1.f, 1.f)));
                const float score = along * (1 + off / 10);
                if (off < kLeadCone && (!lead || score < leadScore)) lead = &t, leadScore = score;
            }
        }
    }
    // Each arrow on the edge its way crosses, below the HUD's band along the top.
    for (Arrow& a : arrows) {
        const Vec2 d = a.d;
        const float hx = fw / 2 - margin, hy = d.y < 0 ? fh / 2 - top : fh / 2 - margin;
        const float rx = std::abs(d.x) > 1e-4f ? hx / std::abs(d.x) : 1e9f,
                    ry = std::abs(d.y) > 1e-4f ? hy / std::abs(d.y) : 1e9f;
        if (rx < ry) {
            a.edge = d.x > 0 ? 1 : 3;
            a.along = fh / 2 + d.y * rx;
        } else {
            a.edge = d.y > 0 ? 2 : 0;
            a.along = fw / 2 + d.x * ry;
        }
    }
    // The arrows along each edge in order, spread so that their labels keep apart, in the part
    // of the edge the minimap leaves free.
    std::stable_sort(arrows.begin(), arrows.end(), [](const Arrow& a, const Arrow& b) {
        return a.edge != b.edge ? a.edge < b.edge : a.along < b.along;
    });
    for (std::size_t i = 0; i < arrows.size();) {
        std::size_t j = i;
        while (j < arrows.size() && arrows[j].edge == arrows[i].edge) ++j;
        const int edge = arrows[i].edge;
        const bool side = edge == 1 || edge == 3;
        const float line = edge == 0   ? top
                           : edge == 1 ? fw - margin
                           : edge == 2 ? fh - margin
                                       : margin;
        float lo = side ? top : margin, hi = side ? fh - margin : fw - margin;
        for (const Rect& box : keepOut) {
            const float pad = mapPad;
            const float x0 = box.x - pad, x1 = box.x + box.width + pad, y0 = box.y - pad,
                        y1 = box.y + box.height + pad;
            const bool crosses = side ? line >= x0 && line <= x1 : line >= y0 && line <= y1;
            if (crosses) {
                const float a0 = side ? y0 : x0, a1 = side ? y1 : x1;
                if (a0 - lo < hi - a1)
                    lo = std::max(lo, a1);
                else
                    hi = std::min(hi, a0);
            }
        }
        // Apart by a line on the sides; along the top and bottom by the labels' widths.
        auto gap = [&](std::size_t n) {  // between arrows n - 1 and n
            if (side) return 34 * k;
            auto wide = [&](const Arrow& a) {
                return font->CalcTextSizeA(14 * k, FLT_MAX, 0, a.text.c_str()).x;
            };
            return std::max(76 * k, (wide(arrows[n - 1]) + wide(arrows[n])) / 2 + 10 * k);
        };
        for (std::size_t n = i; n < j; ++n) {
            float& a = arrows[n].along;
            a = std::clamp(a, lo, std::max(lo, hi));
            if (n > i) a = std::max(a, arrows[n - 1].along + gap(n));
        }
        for (std::size_t n = j; n-- > i;) {  // back inside at the far end, keeping the gaps
            float& a = arrows[n].along;
            if (n + 1 < j) a = std::min(a, arrows[n + 1].along - gap(n + 1));
            a = std::min(a, std::max(lo, hi));
        }
        for (std::size_t n = i; n < j; ++n) {
            const Arrow& ar = arrows[n];
            const ImVec2 at = side ? ImVec2(line, ar.along) : ImVec2(ar.along, line);
            // Long and narrow, so that it reads which way it points at any slant.
            const Vec2 d = ar.d, nrm(-d.y, d.x);
            const float len = 22 * k, half = 7 * k;
            const ImVec2 tip(at.x + d.x * len * 0.6f, at.y + d.y * len * 0.6f),
                l(at.x - d.x * len * 0.4f + nrm.x * half, at.y - d.y * len * 0.4f + nrm.y * half),
                r(at.x - d.x * len * 0.4f - nrm.x * half, at.y - d.y * len * 0.4f - nrm.y * half);
            dl->AddTriangleFilled(tip, l, r, ar.zone ? amber : red);
            dl->AddTriangle(tip, l, r, shade, 1.5f * k);
            // The label inside the arrow's base, clear of it whatever its length.
            const float wide = font->CalcTextSizeA(14 * k, FLT_MAX, 0, ar.text.c_str()).x / 2;
            const ImVec2 inward = edge == 0   ? ImVec2(0, 22 * k)
                                  : edge == 1 ? ImVec2(-16 * k - wide, 0)
                                  : edge == 2 ? ImVec2(0, -22 * k)
                                              : ImVec2(16 * k + wide, 0);
            label(ar.text, ImVec2(at.x + inward.x, at.y + inward.y), 14 * k);
        }
        i = j;
    }
    if (!lead || !me) return;
    // Where the rounds meet it if it keeps its course: its place after their flight time.
    const Object* o = lead->object.get();
    auto* rack = me->GetComponent<WeaponRack>();
    Launcher* guns = rack && rack->launchers.size() > 1 ? rack->launchers[1].get() : nullptr;
    const Transform& m =
        guns ? (guns->muzzle ? guns->muzzle->transform() : guns->transform()) : me->transform();
    const Vec3 p = o->transform().position();
    Vec3 meet = p;
    for (int i = 0; i < 3; ++i)
        meet = p + lead->velocity * (math::Distance(meet, m.position()) / kRoundSpeed);
    auto project = [&](const Vec3& q, ImVec2* out) {
        const glm::vec4 c = vp * glm::vec4(q, 1);
        if (c.w <= 0.05f) return false;
        *out = ImVec2((c.x / c.w * 0.5f + 0.5f) * fw, (0.5f - c.y / c.w * 0.5f) * fh);
        return true;
    };
    ImVec2 at, from;
    if (!project(meet, &at) || !project(p, &from)) return;
    const ImU32 cyan = Col(90, 230, 255, 1);
    dl->AddLine(from, at, Col(90, 230, 255, 0.5f), 1.5f * k);
    for (int pass = 0; pass < 2; ++pass) {
        const ImU32 col = pass == 0 ? shade : cyan;
        const float th = (pass == 0 ? 4.f : 2.f) * k, r = 9 * k;
        dl->AddQuad(ImVec2(at.x, at.y - r), ImVec2(at.x + r, at.y), ImVec2(at.x, at.y + r),
                    ImVec2(at.x - r, at.y), col, th);
    }
}

glm::mat4 Effects::Shake() const {
    if (shake_ <= 0 || reduced) return glm::mat4(1);
    const float k = shake_ / kShakeTime;
    const float a = std::sin(now_ * 71.f) * 0.9f * k, b = std::cos(now_ * 53.f) * 0.7f * k;
    return glm::rotate(glm::rotate(glm::mat4(1), glm::radians(a), Vec3(1, 0, 0)), glm::radians(b),
                       Vec3(0, 1, 0));
}

void Effects::Draw3D(const DrawFn& draw, const Vec3& eye) const {
    // Smoke the eye is in or beside fades out, from 12 m off its edge to nothing at 3 m, so
    // that a missile's trail or the smoke of a kill close by never fills the view (the flash
    // and the fireball stay: a kill beside you is seen).
    auto NearFade = [&](const Vec3& c, float r) {
        return std::clamp((math::Distance(c, eye) - r - 3.f) / 9.f, 0.f, 1.f);
    };
    auto at = [](const Vec3& p, const Quat& q, const Vec3& s) {
        return glm::translate(glm::mat4(1), p) * glm::mat4_cast(q) * glm::scale(glm::mat4(1), s);
    };
    // Tracers: a bright streak behind every round; missiles: a hot glow at the tail.
    for (const Shot& s : shots_) {
        const Object* o = s.object.get();
        if (!o || !o->activeInHierarchy()) continue;
        const Quat q = o->transform().rotation();
        const Vec3 p = o->transform().position();
        if (s.missile) {
            draw(Mesh::Sphere, at(p - s.forward * 0.9f, q, Vec3(0.7f)),
                 Color(1, 0.75f, 0.3f, 0.9f));
            continue;
        }
        const float len = std::clamp(math::Distance(p, s.from), 0.5f, 14.f);
        const Color c = s.enemy ? Color(1, 0.35f, 0.2f, 1) : Color(1, 0.92f, 0.45f, 1);
        draw(Mesh::Box, at(p - s.forward * (len * 0.5f), q, Vec3(0.16f, 0.16f, len)), c);
    }
    for (const Puff& p : puffs_) {
        const float t = p.age / p.life;
        const Vec3 c = p.at + Vec3(0, p.age * 0.8f, 0);
        const float r = 0.5f + 2.2f * t;
        const float near = NearFade(c, r);
        if (near <= 0) continue;
        draw(Mesh::Sphere, at(c, Quat(1, 0, 0, 0), Vec3(r)),
             Color(0.75f, 0.75f, 0.75f, 0.55f * (1 - t) * near));
    }
    for (const Explosion& e : explosions_) {
        const float s = e.size;
        if (e.age < 0.15f) {  // the flash (faint with reduced flashes)
            const float t = e.age / 0.15f;
            draw(Mesh::Sphere, at(e.at, Quat(1, 0, 0, 0), Vec3(s * (2.5f + 4.f * t))),
                 Color(1, 1, 0.85f, (reduced ? 0.3f : 0.95f) * (1 - t)));
        }
        if (e.age < 1.1f) {  // the fireball, with a hotter core
            const float t = e.age / 1.1f;
            draw(Mesh::Sphere,
                 at(e.at + Vec3(0, t * s * 0.6f, 0), Quat(1, 0, 0, 0), Vec3(s * (2.f + 2.5f * t))),
                 Color(1, 0.6f - 0.35f * t, 0.12f, 0.95f * (1 - t * t)));
            draw(Mesh::Sphere,
                 at(e.at + Vec3(0, t * s * 0.5f, 0), Quat(1, 0, 0, 0), Vec3(s * (1.1f + 1.2f * t))),
                 Color(1, 0.92f, 0.5f, 0.9f * (1 - t)));
        }
        for (int i = 0; i < 6; ++i) {  // the smoke, rising
            const float t = std::clamp((e.age - 0.2f - i * 0.08f) / 2.6f, 0.f, 1.f);
            if (t <= 0 || t >= 1) continue;
            const Vec3 off(std::sin(i * 2.1f) * s * 0.6f, s * 0.4f + t * s * 2.5f,
                           std::cos(i * 2.1f) * s * 0.6f);
            const float r = s * (1.5f + 2.5f * t);
            draw(Mesh::Sphere, at(e.at + off, Quat(1, 0, 0, 0), Vec3(r)),
                 Color(0.22f, 0.21f, 0.2f, 0.7f * (1 - t) * NearFade(e.at + off, r)));
        }
        if (e.age < 2.f)  // the debris, thrown and falling
            for (const Debris& d : e.debris) {
                Vec3 p = d.from + d.velocity * e.age + Vec3(0, -9.81f, 0) * (0.5f * e.age * e.age);
                p.y = std::max(p.y, 0.1f);
                const Quat q = math::Euler(d.spin * e.age);
                draw(Mesh::Box, at(p, q, Vec3(d.size, d.size * 0.6f, d.size * 1.3f)),
                     Color(0.12f, 0.1f, 0.09f, 1));
            }
    }
}

void Effects::Draw2D(ImDrawList* dl, const glm::mat4& vp, const ViewPose& view, float fovY, int w,
                     int h) const {
    const float fw = static_cast<float>(w), fh = static_cast<float>(h), k = fh / 720.f;
    auto project = [&](const Vec3& p, ImVec2* out) {
        const glm::vec4 c = vp * glm::vec4(p, 1);
        if (c.w <= 0.05f) return false;
        *out = ImVec2((c.x / c.w * 0.5f + 0.5f) * fw, (0.5f - c.y / c.w * 0.5f) * fh);
        return true;
    };
    PT07GamePlay* gp = PT07GamePlay::gamePlayScript.get();
    Object* me = Player();
    // In play: the controls are up (not paused, no end panel, no briefing).
    bool playing = false;
    if (gp && me)
        if (Object* c = gp->controllesBt.get(); c && c->activeInHierarchy())
            playing = std::abs(c->transform().lossyScale().x) > 1e-3f;

    // The crosshair: where the current weapon's rounds would meet the world. It and its homing
    // lines under it are kept clear of the enemies' distance labels and the lock's label.
    ImVec4 aimText(0, 0, 0, 0);
    ImVec2 aimAt;
    bool aimed = false;
    if (playing) {
        Launcher* l = nullptr;
        if (auto* rack = me->GetComponent<WeaponRack>()) {
            l = rack->current();
            if (!l && !rack->launchers.empty()) l = rack->launchers.front().get();
        }
        if (l) {
            const Transform& m = l->muzzle ? l->muzzle->transform() : l->transform();
            Vec3 aim = m.position() + m.forward() * kAimRange;
            RaycastHit hit;
            if (PhysicsSystem* physics = rt_.service<PhysicsSystem>();
                physics && physics->RaycastAsBuilt(m.position(), m.forward(), kAimRange, &hit, me))
                aim = hit.point;
            aimed = project(aim, &aimAt);
        }
    }
    const float ring = 13 * k, gap = 5 * k, len = 9 * k;
    // What the distance labels keep off: the ring with its ticks, and the homing lines under it.
    std::vector<ImVec4> aimBoxes;
    if (aimed) {
        const float reach = ring + len;
        aimText = ImVec4(aimAt.x - 90 * k, aimAt.y - ring - len, aimAt.x + 90 * k,
                         aimAt.y + ring + len + 44 * k);
        aimBoxes = {ImVec4(aimAt.x - reach, aimAt.y - reach, aimAt.x + reach, aimAt.y + reach),
                    ImVec4(aimText.x, aimAt.y + reach, aimText.z, aimText.w)};
    }
    if (playing) {
        DrawEnemies(dl, vp, view, fovY, fw, fh, aimBoxes);
        if (aimed) {
            const ImVec2 c = aimAt;
            for (int pass = 0; pass < 2; ++pass) {
                const ImU32 col = pass == 0 ? Col(0, 0, 0, 0.6f) : Col(0, 255, 150, 1);
                const float th = (pass == 0 ? 4.f : 2.f) * k;
                dl->AddCircle(c, ring, col, 32, th);
                dl->AddLine(ImVec2(c.x - ring - len, c.y), ImVec2(c.x - ring + gap, c.y), col, th);
                dl->AddLine(ImVec2(c.x + ring - gap, c.y), ImVec2(c.x + ring + len, c.y), col, th);
                dl->AddLine(ImVec2(c.x, c.y - ring - len), ImVec2(c.x, c.y - ring + gap), col, th);
                dl->AddLine(ImVec2(c.x, c.y + ring - gap), ImVec2(c.x, c.y + ring + len), col, th);
                dl->AddCircleFilled(c, (pass == 0 ? 3.f : 1.8f) * k, col);
            }
            DrawHoming(dl, *me, c.x, c.y + ring + len + 6 * k, k);
            if (marker_ > 0) {  // the hit marker: an X round the crosshair
                const float a = marker_ / kMarkerTime, d0 = 8 * k, d1 = 20 * k;
                for (int sx : {-1, 1})
                    for (int sy : {-1, 1})
                        dl->AddLine(ImVec2(c.x + sx * d0, c.y + sy * d0),
                                    ImVec2(c.x + sx * d1, c.y + sy * d1), Col(255, 255, 255, a),
                                    3.f * k);
            }
        }
        // The lock: a bracket round each locked target, with what it is and how far.
        std::vector<Launcher*> launchers;
        if (auto* rack = me->GetComponent<WeaponRack>())
            for (auto& ref : rack->launchers)
                if (Launcher* x = ref.get(); x && x->target && x->isActiveAndEnabled())
                    launchers.push_back(x);
        std::vector<const Object*> drawn;
        for (Launcher* x : launchers) {
            const Object* t = x->target.get();
            if (!t || std::find(drawn.begin(), drawn.end(), t) != drawn.end()) continue;
            drawn.push_back(t);
            ImVec2 c;
            const Vec3 p = t->transform().position();
            if (!project(p, &c)) continue;
            const float dist = std::max(1.f, math::Distance(p, view.eye));
            const float px =
                SizeOf(*t) * (fh * 0.5f) / (std::tan(glm::radians(fovY) * 0.5f) * dist);
            const float r = std::clamp(px, 18 * k, 160 * k), arm = r * 0.45f;
            const ImU32 col = Col(255, 176, 0, 1);  // amber: apart from the reds of the scene
            for (int sx : {-1, 1})
                for (int sy : {-1, 1}) {
                    const ImVec2 corner(c.x + sx * r, c.y + sy * r);
                    dl->AddLine(corner, ImVec2(corner.x - sx * arm, corner.y), col, 3.f * k);
                    dl->AddLine(corner, ImVec2(corner.x, corner.y - sy * arm), col, 3.f * k);
                }
            const std::string label =
                Fill(Tr("{}  {} m"), {Tr(TargetKind(*t)), fmt::format("{:.0f}", dist)});
            ImFont* font = ImGui::GetFont();
            const float size = 18 * k;
            const ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, label.c_str());
            // Under the bracket; over it near the bottom, where the edge arrows' labels are, or
            // where it would cover the crosshair's lines, and then over the target's chevron too.
            const float below = c.y + r + 4 * k;
            const float x0 = c.x - ts.x / 2, x1 = c.x + ts.x / 2;
            const bool onAim =
                x0 < aimText.z && aimText.x < x1 && below < aimText.w && aimText.y < below + ts.y;
            float over = c.y - r - 4 * k;
            if (ImVec2 tip; project(p + Vec3(0, SizeOf(*t) * 0.6f, 0), &tip))
                over = std::min(over, tip.y - 22 * k);  // the chevron's top, and a gap
            const ImVec2 at(x0, below + ts.y > fh - 80 * k || onAim ? over - ts.y : below);
            dl->AddText(font, size, ImVec2(at.x + k, at.y + k), Col(0, 0, 0, 0.8f), label.c_str());
            dl->AddText(font, size, at, col, label.c_str());
        }
    }

    // A hit taken: red at the edge toward the shooter (all round when it is not known).
    auto edge = [&](int side, float a) {
        const ImU32 red = Col(230, 20, 20, a), clear = Col(230, 20, 20, 0);
        const float bw = fw * 0.16f, bh = fh * 0.2f;
        switch (side) {
            case 0:
                dl->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(fw, bh), red, red, clear, clear);
                break;
            case 1:
                dl->AddRectFilledMultiColor(ImVec2(fw - bw, 0), ImVec2(fw, fh), clear, red, red,
                                            clear);
                break;
            case 2:
                dl->AddRectFilledMultiColor(ImVec2(0, fh - bh), ImVec2(fw, fh), clear, clear, red,
                                            red);
                break;
            default:
                dl->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(bw, fh), red, clear, clear, red);
                break;
        }
    };
    if (flash_ > 0) {
        const float a = (reduced ? 0.25f : 0.85f) * flash_ / kFlashTime;
        if (hitFrom_ == Vec3(0)) {
            for (int s = 0; s < 4; ++s) edge(s, a * 0.7f);
        } else {
            const float x = glm::dot(hitFrom_, view.right), z = glm::dot(hitFrom_, view.forward);
            const float ang = glm::degrees(std::atan2(x, z));  // 0 ahead, 90 right
            if (std::abs(ang) <= 45)
                edge(0, a);
            else if (std::abs(ang) >= 135)
                edge(2, a);
            else
                edge(ang > 0 ? 1 : 3, a);
        }
    }
    if (gp && lowHealth_) {
        // Low health: the edges pulse red and the bar says so.
        const float pulse = 0.22f + 0.14f * std::sin(now_ * 6.f);
        for (int s = 0; s < 4; ++s) edge(s, pulse);
    }
    // The health bar flashes with each hit and while health is low.
    if (gp && (flash_ > 0 || lowHealth_))
        if (Image* bar = gp->healthBar.get(); bar && bar->gameObject().activeInHierarchy()) {
            Object* frame =
                bar->gameObject().parent() ? bar->gameObject().parent() : &bar->gameObject();
            if (auto* rect = frame->GetComponent<RectTransform>();
                rect && std::abs(frame->transform().lossyScale().x) > 1e-3f) {
                const UISystem& ui = UISystem::Of(rt_);
                const Rect cr = rect->canvasRect();
                const Vec2 a = ui.CanvasToScreen({cr.x, cr.y + cr.height}),
                           b = ui.CanvasToScreen({cr.x + cr.width, cr.y});
                // A hit blinks it five times a second, or lights it steadily with reduced
                // flashes.
                const float on = flash_ > 0 ? (reduced                          ? 0.5f
                                               : std::fmod(flash_, 0.2f) < 0.1f ? 0.75f
                                                                                : 0.2f)
                                            : 0.25f + 0.25f * std::sin(now_ * 6.f);
                dl->AddRect(ImVec2(a.x - 3 * k, a.y - 3 * k), ImVec2(b.x + 3 * k, b.y + 3 * k),
                            Col(255, 60, 50, on), 6 * k, 0, 4 * k);
                dl->AddRectFilled(ImVec2(a.x, a.y), ImVec2(b.x, b.y),
                                  Col(255, 255, 255, on * 0.35f), 6 * k);
                if (lowHealth_) {
                    const std::string shown = Tr("LOW HEALTH");
                    const char* warn = shown.c_str();
                    ImFont* font = ImGui::GetFont();
                    const float size = 20 * k;
                    // Inside the bar, over its fill: nothing else is drawn there.
                    const ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, warn);
                    const ImVec2 at((a.x + b.x - ts.x) / 2, (a.y + b.y - ts.y) / 2);
                    dl->AddText(font, size, ImVec2(at.x + k, at.y + k), Col(0, 0, 0, 0.9f), warn);
                    dl->AddText(font, size, at,
                                Col(255, 255, 255, 0.75f + 0.25f * std::sin(now_ * 6.f)), warn);
                }
            }
        }
}

}  // namespace skyshift::window
