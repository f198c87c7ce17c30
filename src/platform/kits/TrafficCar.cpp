/*
 * Drives a car round its path and brakes it for what is ahead. FixedUpdate chooses the waypoint,
 * sets the speed, turns and then moves, so the move follows the new heading. Enabled cars share
 * one list through the runtime, which CarAhead scans.
 */
#include "platform/kits/TrafficCar.h"

#include <algorithm>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"

namespace sky {

SKY_REGISTER_COMPONENT(TrafficCar);

namespace {
// Holds plain pointers, so OnDisable must remove a car before it goes away.
struct TrafficCars {
    std::vector<TrafficCar*> live;  // enabled and active, in order of enabling
};
}  // namespace

void TrafficCar::OnEnable() {
    runtime().global<TrafficCars>().live.push_back(this);
}
void TrafficCar::OnDisable() {
    std::erase(runtime().global<TrafficCars>().live, this);
}

bool TrafficCar::CarAhead() const {
    const Transform& t = transform();
    const Vec3 at = t.position();
    Vec3 fwd = t.forward();
    fwd.y = 0;
    if (glm::length(fwd) < 1e-4f) return false;
    fwd = glm::normalize(fwd);
    auto inLane = [&](const Vec3& p, float gap) {
        const Vec3 d = p - at;
        const float ahead = glm::dot(d, fwd);
        // The height limit keeps a car on a bridge from waiting for one on the road below.
        if (ahead <= 0.01f || ahead > gap || std::abs(d.y) > 3.f) return false;
        const Vec3 side = d - fwd * ahead;
        // laneWidth reaches to each side: at 2.5, a car 1 unit aside blocks and one 3 aside does
        // not.
        return glm::length(Vec2(side.x, side.z)) < laneWidth;
    };
    for (TrafficCar* other : runtime().global<TrafficCars>().live)
        if (other != this && inLane(other->transform().position(), stopDistance)) return true;
    // The player's vehicle on the road ahead, headed the same way: waited behind (traffic used to
    // shove it along from behind, into the view of the camera that follows it). One crossing the
    // lane is not waited for, as before.
    for (Object* p : runtime().FindObjectsWithTag("Player")) {
        if (!p->activeInHierarchy() || !inLane(p->transform().position(), playerGap)) continue;
        Vec3 heading = p->transform().forward();
        heading.y = 0;
        // Above 0.5 means the headings differ by less than 60 degrees.
        if (glm::length(heading) > 1e-4f && glm::dot(glm::normalize(heading), fwd) > 0.5f)
            return true;
    }
    return false;
}

void TrafficCar::PlaceAt(float distance) {
    TrafficPath* p = path.get();
    if (!p) return;
    int next = 0;
    const Vec3 at = p->At(distance, &next);
    // Set along with the position, so the car drives on from here and not back to its old
    // waypoint.
    waypoint = next;
    transform().SetPosition(at);
    Vec3 dir = p->point(next) - at;
    dir.y = 0;
    if (glm::length(dir) > 1e-4f) transform().SetRotation(math::LookRotation(dir));
}

void TrafficCar::FixedUpdate() {
    TrafficPath* p = path.get();
    if (!p || p->count() < 2) return;
    const float dt = Time::fixedDeltaTime();
    Transform& t = transform();
    Vec3 to = p->point(waypoint) - t.position();
    to.y = 0;
    // The arrival radius grows with speed so a fast car does not overshoot and circle back: at 50
    // units per second and a 0.02 s step it is 1.5, while slow cars use 1.
    if (glm::length(to) < std::max(1.f, currentSpeed * dt * 1.5f)) {
        waypoint = (waypoint + 1) % p->count();
        to = p->point(waypoint) - t.position();
        to.y = 0;
    }
    blocked = CarAhead();
    // Braking is three times as strong: from speed 10 with acceleration 8, a stop takes about 0.42
    // s and 2.1 units.
    currentSpeed = math::MoveTowards(currentSpeed, blocked ? 0.f : speed,
                                     acceleration * dt * (blocked ? 3.f : 1.f));
    if (glm::length(to) > 1e-4f)
        t.SetRotation(math::Slerp(t.rotation(), math::LookRotation(to), 6.f * dt));
    // It moves along its nose, not straight at the waypoint, so corners are rounded; its height
    // stays unchanged.
    Vec3 fwd = t.forward();
    fwd.y = 0;
    if (glm::length(fwd) > 1e-4f)
        t.Translate(glm::normalize(fwd) * currentSpeed * dt, Space::World);
}

}  // namespace sky
