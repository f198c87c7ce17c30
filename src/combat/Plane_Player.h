#pragma once
// A marker on the player's aircraft in the scene data; PlayerController flies it.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class Plane_Player : public Component {
    SKY_COMPONENT(Plane_Player)
};

}  // namespace skyshift
