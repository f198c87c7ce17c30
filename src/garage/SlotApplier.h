#pragma once
// What the custom-car slot appliers share: the stored look of slot 1 or 2 on model `id` of one
// family of material tables. The variants differ only in the tables and the slot.
#include <memory>
#include <vector>

#include "garage/VehicleData.h"
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class SlotApplier : public Component {
public:
    int id = 0;
    Ref<VehicleData> vehicleData;

    void fields(FieldVisitor& v) override {
        v.field("id", id);
        v.state("vehicleData", vehicleData);
    }
    void Start() override;

protected:
    virtual std::vector<std::shared_ptr<Material>>& BodyMats(VehicleData& d) = 0;
    virtual std::vector<std::shared_ptr<Material>>& TyreMats(VehicleData& d) = 0;
    virtual int Slot() const = 0;
};

}  // namespace skyshift
