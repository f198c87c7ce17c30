#pragma once
// Keeps the city's traffic going: clones its car template onto the paths when it starts, adopts
// the traffic cars placed below it, and recycles a car some seconds after it was deactivated (a
// car that died): a fresh clone of the template takes its place on a path near this object,
// or, without a template, the car itself is put back on the road.
#include <vector>

#include "platform/core/Object.h"
#include "platform/kits/TrafficPath.h"

namespace sky {

class TrafficSystem : public Component {
    SKY_COMPONENT(TrafficSystem)
public:
    Ref<Object> carTemplate;
    std::vector<Ref<TrafficPath>> paths;
    int carCount = 0;  // cloned at start, spread over the paths
    float recycleDelay = 3.f;
    float minSpawnDistance = 30.f;  // recycled cars appear at least this far from this object
    void fields(FieldVisitor& v) override {
        v.field("carTemplate", carTemplate);
        v.field("paths", paths);
        v.field("carCount", carCount);
        v.field("recycleDelay", recycleDelay);
        v.field("minSpawnDistance", minSpawnDistance);
        v.state("recycled", recycled);
    }
    void Start() override;
    void Update() override;
    int liveCars() const;
    int recycled = 0;

private:
    struct Managed {
        Ref<Object> car;
        Ref<TrafficPath> path;
        float inactiveFor = 0;
    };
    Object* Spawn(TrafficPath* path, float distance);
    float RespawnDistance(const TrafficPath& path) const;
    std::vector<Managed> cars_;
};

}  // namespace sky
