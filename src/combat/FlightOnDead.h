#pragma once
// The death hook of a vehicle: its health component calls OnDead when the hit points run out,
// before the vehicle disappears. The base does nothing; enemies derive their kill counting.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class FlightOnDead : public Component {
    SKY_COMPONENT(FlightOnDead)
public:
    // `killer` is what the last damage named; it may be null.
    virtual void OnDead(Object* killer);
};

}  // namespace skyshift
