#pragma once
// Custom-car slot 1 on the carMats2 / tyreMats2 tables.
#include "garage/SlotApplier.h"

namespace skyshift {

class DummyModels : public SlotApplier {
    SKY_COMPONENT(DummyModels)
protected:
    std::vector<std::shared_ptr<Material>>& BodyMats(VehicleData& d) override { return d.carMats2; }
    std::vector<std::shared_ptr<Material>>& TyreMats(VehicleData& d) override {
        return d.tyreMats2;
    }
    int Slot() const override { return 1; }
};

}  // namespace skyshift
