#include "bot/Pilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/kits/BattleCenter.h"
#include "platform/kits/EnemyAircraft.h"
#include "platform/kits/FlightModel.h"

namespace skyshift::bot {

using namespace sky;

namespace {

// Flying heights: above every roof (the tallest is 55), out of reach of the enemy cars' guns
// (they open fire within 50), inside the homing zone over the battle.
constexpr float kStationHeight = 78.f;
constexpr float kLowest = 42.f;       // below this the pilot climbs before anything else
constexpr float kCityEdge = 300.f;    // stations stay over the city
constexpr float kRiverSouth = 315.f;  // and south of the river
constexpr float kGunSpeed = 220.f;    // the player's rounds
constexpr float kGunRange = 300.f;
constexpr float kMissileRange = 360.f;
constexpr float kGunInterval = 0.13f;  // a little over the guns' fire rate
constexpr float kMissileInterval = 1.05f;
constexpr float kBodyLag = 0.125f;  // the body turns after the controls' target at 8 a second

float Deg(float rad) {
    return glm::degrees(rad);
}

// Direction `d` in the frame of rotation `q`: x right, y up, z ahead.
Vec3 Local(const Quat& q, const Vec3& d) {
    return glm::inverse(q) * d;
}

console::Command Cmd(std::string name, std::vector<std::string> args) {
    console::Command c;
    c.name = std::move(name);
    c.args = std::move(args);
    return c;
}

// Axis values go through the console as text with three decimals; the pilot keeps the value the
// console will read back, so a replay of its commands gives the same run.
float Quantize(float v) {
    return std::round(std::clamp(v, -1.f, 1.f) * 1000.f) / 1000.f;
}
std::string Text(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(v));
    std::string s = buf;
    if (s == "-0.000") s = "0.000";
    return s;
}

bool IsAircraft(const Object& o) {
    return o.GetComponent<EnemyAircraft>() != nullptr;
}

}  // namespace

void Pilot::Reset() {
    tracks_.clear();
    enemies_.clear();
    target_.reset();
    me_.reset();
    battle_.reset();
    roll_ = pitch_ = turn_ = 0;
    forward_ = false;
    sinceGuns_ = sinceMissiles_ = 1e9f;
    mode_ = "idle";
    transit_ = false;
    haveBearing_ = false;
    bearingRate_ = 0;
    steps_ = 0;
    rr_ = 0;
}

Pilot::Track* Pilot::TrackOf(Object& o) {
    for (auto& t : tracks_)
        if (t.object.get() == &o) return &t;
    return nullptr;
}

void Pilot::UpdateTracks(float frameDt) {
    std::erase_if(tracks_,
                  [](const Track& t) { return !t.object || !t.object->activeInHierarchy(); });
    for (Object* e : enemies_) {
        const Vec3 p = e->transform().position();
        Track* t = TrackOf(*e);
        if (!t) {
            tracks_.push_back({Ref<Object>(e), p, Vec3(0), false});
            continue;
        }
        const Vec3 v = (p - t->last) / std::max(frameDt, 1e-4f);
        t->velocity = t->seen ? math::Lerp(t->velocity, v, 0.5f) : v;
        t->seen = true;
        t->last = p;
    }
}

bool Pilot::AircraftOf(const Object& o) const {
    for (std::size_t i = 0; i < enemies_.size(); ++i)
        if (enemies_[i] == &o) return aircraft_[i] != 0;
    return IsAircraft(o);
}

Object* Pilot::PickTarget(const Vec3& from) {
    auto score = [&](Object& o, bool aircraft) {
        // Aircraft first while they are near: they are the ones that shoot at this height.
        const float d = math::Distance(o.transform().position(), from);
        return aircraft ? d * 0.6f : d;
    };
    Object* best = nullptr;
    float bestScore = 1e30f;
    for (std::size_t i = 0; i < enemies_.size(); ++i) {
        const float s = score(*enemies_[i], aircraft_[i] != 0);
        if (s < bestScore) {
            bestScore = s;
            best = enemies_[i];
        }
    }
    // Keep the current target unless another is clearly better, so the nose does not wander.
    if (Object* cur = target_.get(); cur && cur->activeInHierarchy() && cur->CompareTag("Enemy") &&
                                     best && score(*cur, AircraftOf(*cur)) < bestScore * 1.35f)
        return cur;
    return best;
}

std::optional<console::Command> Pilot::Release() {
    if (forward_) {
        forward_ = false;
        return Cmd("release", {"Forward"});
    }
    const std::pair<const char*, float*> axes[] = {
        {"Mouse X", &roll_}, {"Mouse Y", &pitch_}, {"Horizontal", &turn_}};
    for (auto& [name, value] : axes)
        if (*value != 0.f) {
            *value = 0.f;
            return Cmd("axis", {name, "0.000"});
        }
    return std::nullopt;
}

std::optional<console::Command> Pilot::Step(Runtime& rt, float frameDt) {
    ++steps_;
    sinceGuns_ += frameDt;
    sinceMissiles_ += frameDt;
    // One look at the scene a frame: the enemies, the aircraft, the battle's centre.
    enemies_ = rt.FindObjectsWithTag("Enemy");
    // Asked once a frame for each: the target's choice and the shots ask it again and again.
    aircraft_.resize(enemies_.size());
    for (std::size_t i = 0; i < enemies_.size(); ++i) aircraft_[i] = IsAircraft(*enemies_[i]);
    UpdateTracks(frameDt);
    if (!me_ || !me_->activeInHierarchy() || !me_->CompareTag("Player"))
        me_ = rt.FindWithTag("Player");
    if (!battle_ || !battle_->activeInHierarchy())
        if (BattleCenter* bc = rt.FindObjectOfType<BattleCenter>()) battle_ = &bc->gameObject();

    Object* me = me_.get();
    FlightModel* fm = me ? me->GetComponent<FlightModel>() : nullptr;
    if (!fm) {
        mode_ = "no aircraft";
        return Release();
    }
    const Transform& t = me->transform();
    const Vec3 pos = t.position();
    const Quat aimFrame = fm->targetRotation;  // where the controls are taking the nose

    // Where to be: over the battle, or over the target when it is far from there.
    Vec3 station = pos;
    if (Object* bc = battle_.get()) station = bc->transform().position();
    Object* target = PickTarget(pos);
    target_ = target;
    Vec3 targetPos = target ? target->transform().position() : station;
    if (target && glm::length(Vec2(targetPos.x - station.x, targetPos.z - station.z)) > 180.f)
        station = Vec3(targetPos.x, 0, targetPos.z) * 0.8f + Vec3(station.x, 0, station.z) * 0.2f;
    station.x = std::clamp(station.x, -kCityEdge, kCityEdge);
    station.z = std::clamp(station.z, -kCityEdge, kRiverSouth);
    station.y = kStationHeight;
    const float off = glm::length(Vec2(station.x - pos.x, station.z - pos.z));
    if (off > 90.f) transit_ = true;
    if (off < 30.f) transit_ = false;

    Wish w;
    Vec3 aimDir;
    const Vec3 flatFwd = glm::length(Vec2(t.forward().x, t.forward().z)) > 1e-3f
                             ? glm::normalize(Vec3(t.forward().x, 0, t.forward().z))
                             : math::Forward;
    if (pos.y < kLowest) {
        // Climb first, straight ahead along the road or street below.
        mode_ = "climb";
        Vec3 ahead = transit_ || !target ? Vec3(station.x - pos.x, 0, station.z - pos.z) : flatFwd;
        if (glm::length(ahead) < 1e-3f) ahead = flatFwd;
        aimDir = glm::normalize(glm::normalize(ahead) + Vec3(0, 1.4f, 0));
        w.forward = true;
    } else if (transit_ || !target) {
        mode_ = "transit";
        Vec3 to = station - pos;
        to.y = std::clamp(to.y, -0.3f * glm::length(Vec2(to.x, to.z)),
                          0.6f * glm::length(Vec2(to.x, to.z)) + 5.f);
        aimDir = glm::length(to) > 1e-3f ? glm::normalize(to) : t.forward();
        // Turn toward it first, then go.
        w.forward = glm::dot(aimDir, t.forward()) > 0.8f;
    } else {
        mode_ = "engage";
        // Lead the target by the rounds' flight and by the time the body takes to follow the
        // controls (it trails them by about an eighth of a second).
        Vec3 aim = targetPos;
        if (Track* tr = TrackOf(*target); tr && tr->seen) {
            for (int i = 0; i < 2; ++i)
                aim = targetPos + tr->velocity * (math::Distance(aim, pos) / kGunSpeed + kBodyLag);
        }
        aimDir = glm::normalize(aim - pos);
        const float dist = math::Distance(targetPos, pos);
        const float angle =
            Deg(std::acos(std::clamp(glm::dot(glm::normalize(aim - pos), t.forward()), -1.f, 1.f)));
        const float slack = std::max(1.2f, Deg(std::atan2(2.2f, dist)));
        w.guns = dist < kGunRange && angle < slack;
        w.missiles =
            dist < kMissileRange && dist > 30.f && angle < (AircraftOf(*target) ? 14.f : 6.f);
    }

    // Nose control: yaw about the aircraft's up, pitch about its right, wings kept level. The
    // yaw follows the body (what the guns point along), plus the aim's own drift across the sky
    // when the target circles.
    const Vec3 d = Local(aimFrame, aimDir);
    const Vec3 b = Local(t.rotation(), aimDir);
    const float yawErr = Deg(std::atan2(d.x, d.z));
    const float bodyYawErr = Deg(std::atan2(b.x, b.z));
    const float pitchErr = Deg(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)));
    const float bearing = Deg(std::atan2(aimDir.x, aimDir.z));
    // Degrees a fixed step, smoothed: the scene moves on fixed steps, which some frames lack.
    if (haveBearing_)
        bearingRate_ = math::Lerp(
            bearingRate_, std::remainder(bearing - lastBearing_, 360.f) / frameDt * 0.02f, 0.25f);
    const float bearingRate = bearingRate_;
    lastBearing_ = bearing;
    haveBearing_ = true;
    const float flat = std::clamp(glm::length(Vec2(aimDir.x, aimDir.z)), 0.f, 1.f);
    const float ahead = std::abs(bodyYawErr) < 45.f ? 1.f : 0.f;
    const float yawWant = std::clamp(bearingRate * flat * ahead + bodyYawErr * 0.12f, -6.f, 6.f);
    const float pitchWant =
        std::clamp(std::abs(yawErr) > 90.f ? 0.f : pitchErr * 0.1f, -1.6f, 1.6f);
    w.turn = (yawWant - fm->yaw) / 3.f + yawWant * 0.017f;
    w.pitch = (fm->pitch + 20.f * (pitchWant - fm->pitch)) / fm->pitchRate;
    // Pulling up also opens the throttle: only for a real climb, never for a small correction.
    if (w.pitch > 0 && pitchErr < 4.f && mode_ == "engage") w.pitch = 0;
    const Vec3 right = aimFrame * math::Right;
    const float bank = Deg(std::asin(std::clamp(right.y, -1.f, 1.f)));
    const float rollWant = std::clamp(bank * 0.05f, -2.f, 2.f);
    w.roll = (fm->roll + 20.f * (rollWant - fm->roll)) / fm->rollRate;

    // Any enemy in the sights is worth a shot, whatever the plan.
    for (std::size_t i = 0; i < enemies_.size(); ++i) {
        const Vec3 to = enemies_[i]->transform().position() - pos;
        const float dist = glm::length(to);
        if (dist < 1e-3f) continue;
        const float angle = Deg(std::acos(std::clamp(glm::dot(to / dist, t.forward()), -1.f, 1.f)));
        if (dist < kMissileRange && dist > 30.f && angle < (aircraft_[i] ? 14.f : 5.f))
            w.missiles = true;
        if (dist < kGunRange && angle < std::max(1.2f, Deg(std::atan2(2.f, dist)))) w.guns = true;
    }

    return Choose(w, steps_, frameDt);
}

std::optional<console::Command> Pilot::Choose(const Wish& w, std::uint64_t, float) {
    // Shots first: they are the point of it all, and each is one press.
    if (w.missiles && sinceMissiles_ >= kMissileInterval) {
        sinceMissiles_ = 0;
        return Cmd("press", {"Fire2"});
    }
    if (w.guns && sinceGuns_ >= kGunInterval) {
        sinceGuns_ = 0;
        return Cmd("press", {"Fire1"});
    }
    if (w.forward != forward_) {
        forward_ = w.forward;
        return Cmd(forward_ ? "hold" : "release", {"Forward"});
    }
    struct Axis {
        const char* name;
        float* applied;
        float wish;
        float step;  // the smallest change worth a frame
    };
    Axis axes[] = {{"Horizontal", &turn_, Quantize(w.turn), 0.004f},
                   {"Mouse Y", &pitch_, Quantize(w.pitch), 0.02f},
                   {"Mouse X", &roll_, Quantize(w.roll), 0.03f}};
    int best = -1;
    float bestGap = 0;
    for (int k = 0; k < 3; ++k) {
        const int i = (rr_ + k) % 3;
        const float gap = std::abs(axes[i].wish - *axes[i].applied) / axes[i].step;
        if (gap >= 1.f && gap > bestGap) {
            best = i;
            bestGap = gap;
        }
    }
    if (best < 0) return std::nullopt;
    rr_ = (best + 1) % 3;
    *axes[best].applied = axes[best].wish;
    return Cmd("axis", {axes[best].name, Text(axes[best].wish)});
}

}  // namespace skyshift::bot
