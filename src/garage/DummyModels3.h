#pragma once
// Custom-car slot 2 on the carMats3 / tyreMats3 tables.
#include "garage/SlotApplier.h"

namespace skyshift {

class DummyModels3 : public SlotApplier {
    SKY_COMPONENT(DummyModels3)
protected:
    std::vector<std::shared_ptr<Material>>& BodyMats(VehicleData& d) override { return d.carMats3; }
    std::vector<std::shared_ptr<Material>>& TyreMats(VehicleData& d) override {
        return d.tyreMats3;
    }
    int Slot() const override { return 2; }
};

}  // namespace skyshift
