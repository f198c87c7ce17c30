#pragma once
// A marker on projectile objects of the scene data; the weapon kit's munition does the work.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class Projectile : public Component {
    SKY_COMPONENT(Projectile)
};

}  // namespace skyshift
