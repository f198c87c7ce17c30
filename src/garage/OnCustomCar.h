#pragma once
// Shows the model chosen for a custom-car slot among the object's children ("CustomCar1" or
// "CustomCar2": child position + 1; 0 shows nothing).
#include <string>

#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class OnCustomCar : public Component {
public:
    void Start() override;

protected:
    virtual std::string Key() const = 0;
};

}  // namespace skyshift
