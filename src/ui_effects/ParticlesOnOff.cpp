/*
 * Start looks the child up once, then each Update sets its active state from the car's speed;
 * exactly 0.5 counts as stopped.
 */
#include "ui_effects/ParticlesOnOff.h"

#include "platform/core/Registry.h"
#include "platform/kits/CarController.h"

namespace skyshift {

void ParticlesOnOff::Start() {
    p = gameObject().FindChild("Particles");
}

void ParticlesOnOff::Update() {
    const float speed = Require<CarController>().CurrentSpeed();
    p.need("the child \"Particles\"")->SetActive(speed > kMovingSpeed);
}

SKY_REGISTER_COMPONENT(ParticlesOnOff);

}  // namespace skyshift
