/*
 * Fills in missing choices in Prefs, then applies the stored sticker, body colour, tyre design and
 * tyre colour in that order. A lookup that yields nothing ends Start and leaves the later parts
 * untouched.
 */
#include "garage/CarSpecs.h"

#include "garage/StoredLook.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "progress/Keys.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(CarSpecs);

void CarSpecs::Start() {
    vehicleData = &VehicleData::Find(runtime());
    VehicleData& data = *vehicleData;
    // A stored 0 counts as not chosen yet, so real choices must start above 0.
    for (const std::string& key : {keys::CarColor(id), keys::Tyre(id), keys::TyreColor(id)})
        if (Prefs::GetInt(key) == 0) Prefs::SetInt(key, keys::first::CustomizationChoice);
    if (!ShowStoredSticker(gameObject(), keys::CurrentSticker(id))) return;
    if (Prefs::GetInt(keys::StickerColor(id)) == 0)
        Prefs::SetInt(keys::StickerColor(id), keys::first::CustomizationChoice);

    // Ids count from 1 and the tables from 0: car 3 uses entry 2 of both tyreMats and carMats.
    Material& tyre = VehicleData::MaterialAt(data.tyreMats, id - 1, "tyreMats");
    tyre.EnableKeyword("_DetailAlbedoMap");
    const Color* body = StoredEntry(data.carColors, keys::CarColor(id), "carColors");
    if (!body) return;
    VehicleData::MaterialAt(data.carMats, id - 1, "carMats").color = *body;
    const auto* design = StoredEntry(data.tyreTextures, keys::Tyre(id), "tyreTextures");
    if (!design) return;
    tyre.SetTexture("_MainTex", *design);
    tyre.SetTexture("_DetailAlbedoMap", *design);
    const Color* tyreColour = StoredEntry(data.tyreColors, keys::TyreColor(id), "tyreColors");
    if (!tyreColour) return;
    tyre.color = *tyreColour;
}

}  // namespace skyshift
