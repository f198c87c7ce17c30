#pragma once
// Custom-car slot 1's model.
#include "garage/OnCustomCar.h"
#include "progress/Keys.h"

namespace skyshift {

class OnCustomCar1 : public OnCustomCar {
    SKY_COMPONENT(OnCustomCar1)
protected:
    std::string Key() const override { return keys::CustomCar1; }
};

}  // namespace skyshift
