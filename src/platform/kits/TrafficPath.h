#pragma once
// A closed loop of waypoints along the roads: its children's positions in order, or its own list.
#include <vector>

#include "platform/core/Object.h"

namespace sky {

class TrafficPath : public Component {
    SKY_COMPONENT(TrafficPath)
public:
    std::vector<Vec3> points;  // world positions; the children are used when this is empty
    void fields(FieldVisitor& v) override { v.field("points", points); }
    int count() const;
    Vec3 point(int index) const;  // wraps
    float length() const;
    // The point `distance` along the loop, and the index of the waypoint after it.
    Vec3 At(float distance, int* next = nullptr) const;
};

}  // namespace sky
