/*
 * Picks one of two centre-of-mass shifts each frame: below a speed of 1 the bike gets {1, 0, 0},
 * from 1 upward it gets zero.
 */
#include "combat/ChangeShiftCenter.h"

#include "platform/core/Registry.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(ChangeShiftCenter);

void ChangeShiftCenter::Start() {
    bikeScript = GetComponent<BikePhysics>();
    defaultCenter = {0, 0, 0};
    changeCenter = {1, 0, 0};
}

void ChangeShiftCenter::Update() {
    BikePhysics& bike = *bikeScript;
    bike.bikeSetting.shiftCenter = bike.CurrentSpeed() < 1.f ? changeCenter : defaultCenter;
}

}  // namespace skyshift
