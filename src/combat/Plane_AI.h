#pragma once
// A marker on enemy aircraft of the scene data; the flight kit's enemy aircraft flies them.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class Plane_AI : public Component {
    SKY_COMPONENT(Plane_AI)
};

}  // namespace skyshift
