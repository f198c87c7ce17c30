#include "platform/kits/TrafficSystem.h"

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/kits/TrafficCar.h"

namespace sky {

SKY_REGISTER_COMPONENT(TrafficSystem);

Object* TrafficSystem::Spawn(TrafficPath* path, float distance) {
    Object* tpl = carTemplate.get();
    if (!tpl) return nullptr;
    // At the scene's root, not below this object: the spawner rides on a camera rig, and the
    // traffic must stay on the roads when the rig moves or the spawner changes rigs.
    Object& car = runtime().Instantiate(*tpl);
    car.SetActive(true);
    if (auto* tc = car.GetComponent<TrafficCar>()) {
        tc->path = path;
        tc->PlaceAt(distance);
    }
    return &car;
}

void TrafficSystem::Start() {
    std::vector<TrafficPath*> live;
    for (auto& p : paths)
        if (p && p->count() >= 2) live.push_back(p.get());
    std::vector<TrafficCar*> placed;
    gameObject().GetComponentsInChildren(placed, true);
    for (TrafficCar* tc : placed) cars_.push_back({&tc->gameObject(), tc->path, 0});
    if (live.empty() || carCount <= 0) return;
    if (!carTemplate) {
        log::Warn("{}: no car template, {} cars not made", Describe(), carCount);
        return;
    }
    const int per = (carCount + static_cast<int>(live.size()) - 1) / static_cast<int>(live.size());
    for (int i = 0; i < carCount; ++i) {
        TrafficPath* p = live[static_cast<std::size_t>(i) % live.size()];
        const int slot = i / static_cast<int>(live.size());
        if (Object* car =
                Spawn(p, p->length() * static_cast<float>(slot) / static_cast<float>(per)))
            cars_.push_back({car, p, 0});
    }
}

float TrafficSystem::RespawnDistance(const TrafficPath& path) const {
    // The waypoint nearest to this object that is not right on top of it.
    const Vec3 here = transform().position();
    float bestD = -1, along = 0, bestAlong = 0;
    for (int i = 0, n = path.count(); i < n; ++i) {
        const float d = math::Distance(path.point(i), here);
        if (d >= minSpawnDistance && (bestD < 0 || d < bestD)) {
            bestD = d;
            bestAlong = along;
        }
        along += math::Distance(path.point(i), path.point(i + 1));
    }
    return bestAlong;
}

void TrafficSystem::Update() {
    const float dt = Time::deltaTime();
    for (auto& m : cars_) {
        Object* car = m.car.get();
        if (!car || car->activeSelf()) {
            m.inactiveFor = 0;
            continue;
        }
        m.inactiveFor += dt;
        if (m.inactiveFor < recycleDelay) continue;
        TrafficPath* p = m.path.get();
        const float at = p ? RespawnDistance(*p) : 0.f;
        if (carTemplate) {
            // A dead car keeps its dead health; a fresh clone comes back instead.
            runtime().Destroy(*car);
            m.car = Spawn(p, at);
        } else {
            if (auto* tc = car->GetComponent<TrafficCar>()) tc->PlaceAt(at);
            car->SetActive(true);
        }
        m.inactiveFor = 0;
        ++recycled;
    }
    std::erase_if(cars_, [](const Managed& m) { return !m.car; });
}

int TrafficSystem::liveCars() const {
    int n = 0;
    for (auto& m : cars_)
        if (m.car && m.car->activeInHierarchy()) ++n;
    return n;
}

}  // namespace sky
