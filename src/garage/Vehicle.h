#pragma once
// One purchasable vehicle: its identity and its price in coins. The price lives in the store
// once the vehicle is bought, so the stored value always wins over the scene's.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

struct Vehicle {
    Ref<Object> Vehicles;
    int ID = 0;
    int _VehiclePrice = 1000;

    // Reads through the store (LoadPrice first); writing stores and saves it.
    int VehiclePrice();
    void SetVehiclePrice(int price);
    void LoadPrice();
    void SavePrice();

    void fields(FieldVisitor& v) {
        v.field("Vehicles", Vehicles);
        v.field("ID", ID);
        v.field("_VehiclePrice", _VehiclePrice);
    }
};

}  // namespace skyshift
