#pragma once
// Applies the stored look of garage car `id` (1 to 5) to the shared materials when the model is
// created, writing the first-choice defaults the first time.
#include "garage/VehicleData.h"
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class CarSpecs : public Component {
    SKY_COMPONENT(CarSpecs)
public:
    int id = 0;
    Ref<VehicleData> vehicleData;

    void fields(FieldVisitor& v) override {
        v.field("id", id);
        v.state("vehicleData", vehicleData);
    }
    void Start() override;
};

}  // namespace skyshift
