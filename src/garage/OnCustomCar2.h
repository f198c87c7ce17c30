#pragma once
// Custom-car slot 2's model.
#include "garage/OnCustomCar.h"
#include "progress/Keys.h"

namespace skyshift {

class OnCustomCar2 : public OnCustomCar {
    SKY_COMPONENT(OnCustomCar2)
protected:
    std::string Key() const override { return keys::CustomCar2; }
};

}  // namespace skyshift
