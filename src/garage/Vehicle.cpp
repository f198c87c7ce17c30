/*
 * Keeps a vehicle's price in step with the store. A read loads first, falling back on the current
 * field value, and a write saves at once.
 */
#include "garage/Vehicle.h"

#include "platform/store/Prefs.h"
#include "progress/Keys.h"

namespace skyshift {

int Vehicle::VehiclePrice() {
    LoadPrice();
    return _VehiclePrice;
}

void Vehicle::SetVehiclePrice(int price) {
    _VehiclePrice = price;
    SavePrice();
}

void Vehicle::LoadPrice() {
    _VehiclePrice = Prefs::GetInt(keys::VehicleType(ID), _VehiclePrice);
}

void Vehicle::SavePrice() {
    Prefs::SetInt(keys::VehicleType(ID), _VehiclePrice);
    Prefs::Save();
}

}  // namespace skyshift
