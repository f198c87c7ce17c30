#include "ui_effects/ParticlesOnOff.h"

#include "platform/core/Registry.h"
#include "platform/kits/CarController.h"

namespace skyshift {

void ParticlesOnOff::Start() {
    p = gameObject().FindChild("Particles");
}

void ParticlesOnOff::Update() {
    auto* car = GetComponent<CarController>();
    if (!car) throw MissingReference("the CarController on " + gameObject().path());
    p.need("the child \"Particles\"")->SetActive(car->CurrentSpeed() > kMovingSpeed);
}

SKY_REGISTER_COMPONENT(ParticlesOnOff);

}  // namespace skyshift
