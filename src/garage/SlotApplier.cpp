/*
 * Dresses a custom-car model in its slot's stored look: sticker, body colour, tyre design, tyre
 * colour, sticker colour, in that order. The first step without a usable entry ends the run, and
 * what was applied before it stays.
 */
#include "garage/SlotApplier.h"

#include "garage/GetStickerColor.h"
#include "garage/StoredLook.h"
#include "platform/core/Runtime.h"
#include "progress/Keys.h"

namespace skyshift {

void SlotApplier::Start() {
    vehicleData = &VehicleData::Find(runtime());
    VehicleData& data = *vehicleData;
    const int k = Slot();
    // Ids count from 1, so id 1 takes table entry 0. The material belongs to the shared table, so
    // the changes below reach whatever else uses it.
    Material& tyre = VehicleData::MaterialAt(TyreMats(data), id - 1, "tyre materials");
    tyre.EnableKeyword("_DetailAlbedoMap");
    // An unset sticker lets the run go on, while an unset colour or design below ends it.
    if (!ShowStoredSticker(gameObject(), keys::StickerModel(k))) return;
    const Color* body = StoredEntry(data.carColors, keys::ColorModel(k), "carColors");
    if (!body) return;
    VehicleData::MaterialAt(BodyMats(data), id - 1, "body materials").color = *body;
    const auto* design = StoredEntry(data.tyreTextures, keys::TyreModel(k), "tyreTextures");
    if (!design) return;
    tyre.SetTexture("_MainTex", *design);
    tyre.SetTexture("_DetailAlbedoMap", *design);
    const Color* tyreColour = StoredEntry(data.tyreColors, keys::TyreColorModel(k), "tyreColors");
    if (!tyreColour) return;
    tyre.color = *tyreColour;
    const Color* sticker =
        StoredEntry(data.stickerColors, keys::StickerColorModel(k), "stickerColors");
    if (!sticker) return;
    Ref<GetStickerColor> holder = GetComponent<GetStickerColor>();
    holder.need("GetStickerColor beside the slot applier")->stickerColor = *sticker;
}

}  // namespace skyshift
