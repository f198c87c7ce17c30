/*
 * Builds the numbered preference keys, each from a fixed prefix and the caller's number. The
 * prefixes are part of the saved data: changing one leaves values stored under the old spelling
 * unread.
 */
#include "progress/Keys.h"

namespace skyshift::keys {

namespace {
// The number is not range-checked; a wrong one simply names another key.
std::string Composed(const char* prefix, int number) {
    return prefix + std::to_string(number);
}
}  // namespace

// The leading underscore belongs to the stored key, unlike the other prefixes.
std::string VehicleType(int id) {
    return Composed("_VehicleType", id);
}
std::string VehicleCopy(int position) {
    return Composed("Vehicle", position);
}
std::string CarColor(int car) {
    return Composed("CarColor", car);
}
std::string Tyre(int car) {
    return Composed("Tyre", car);
}
std::string TyreColor(int car) {
    return Composed("TyreColor", car);
}
std::string CurrentSticker(int car) {
    return Composed("CurrentSticker", car);
}
std::string StickerColor(int car) {
    return Composed("StickerColor", car);
}
// From here on the number is a custom-car slot, not a car.
std::string StickerModel(int slot) {
    return Composed("StickerModel", slot);
}
std::string ColorModel(int slot) {
    return Composed("ColorModel", slot);
}
std::string TyreModel(int slot) {
    return Composed("TyreModel", slot);
}
std::string TyreColorModel(int slot) {
    return Composed("TyreColorModel", slot);
}
std::string StickerColorModel(int slot) {
    return Composed("StickerColorModel", slot);
}

}  // namespace skyshift::keys
