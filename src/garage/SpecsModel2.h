#pragma once
// Custom-car slot 2 on the carMats / tyreMats tables.
#include "garage/SlotApplier.h"

namespace skyshift {

class SpecsModel2 : public SlotApplier {
    SKY_COMPONENT(SpecsModel2)
protected:
    std::vector<std::shared_ptr<Material>>& BodyMats(VehicleData& d) override { return d.carMats; }
    std::vector<std::shared_ptr<Material>>& TyreMats(VehicleData& d) override { return d.tyreMats; }
    int Slot() const override { return 2; }
};

}  // namespace skyshift
