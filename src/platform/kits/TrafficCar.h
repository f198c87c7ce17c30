#pragma once
// A traffic car: follows its path's waypoint loop at a steady speed and stops short of a car
// ahead in its lane, and further short of the player's vehicle. The scene gives it the "TrafficCar"
// tag and a health component.
#include <vector>

#include "platform/core/Object.h"
#include "platform/kits/TrafficPath.h"

namespace sky {

class TrafficCar : public Component {
    SKY_COMPONENT(TrafficCar)
public:
    Ref<TrafficPath> path;
    int waypoint = 0;  // the one driven toward
    float speed = 10.f;
    float acceleration = 8.f;
    float stopDistance = 8.f;  // gap kept to a car ahead
    float playerGap = 8.f;     // gap kept to the player's vehicle ahead, headed its way
    float laneWidth = 2.5f;
    void fields(FieldVisitor& v) override {
        v.field("path", path);
        v.field("waypoint", waypoint);
        v.field("speed", speed);
        v.field("acceleration", acceleration);
        v.field("stopDistance", stopDistance);
        v.field("playerGap", playerGap);
        v.field("laneWidth", laneWidth);
        v.state("currentSpeed", currentSpeed);
        v.state("blocked", blocked);
    }
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    // Puts the car `distance` along its path, facing along it.
    void PlaceAt(float distance);
    bool CarAhead() const;

    float currentSpeed = 0;
    bool blocked = false;
};

}  // namespace sky
