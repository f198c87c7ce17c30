/*
 * Colours a garage car's sticker sprite from the store. Start finds the sprite renderer, the
 * shared tables and the car's specs; Update then reads the car's key each frame and copies the
 * matching table colour, so a new choice needs no message between the menu and the sprite.
 */
#include "garage/StickerColor.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/store/Prefs.h"
#include "progress/Keys.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(StickerColor);

void StickerColor::Start() {
    render = GetComponent<SpriteRenderer>();
    vehicleData = runtime().FindObjectOfType<VehicleData>();
    carSpecs = GetComponentInParent<CarSpecs>();
}

void StickerColor::Update() {
    const std::string key = keys::StickerColor(carSpecs.need("CarSpecs above the sticker")->id);
    const int stored = Prefs::GetInt(key);
    auto& colours = vehicleData.need("vehicleData")->stickerColors;
    if (stored < 1 || stored > static_cast<int>(colours.size())) {
        // The sprite keeps its colour; an unset key (0) is the normal state before the car's first
        // start.
        if (stored != 0 && stored != reported_)
            log::Warn(
                "garage: \"{}\" holds {}, outside stickerColors (size {}); the sticker keeps its "
                "colour",
                key, stored, colours.size());
        reported_ = stored;
        return;
    }
    // A good value clears the memory, so if 99 is logged, then 2 is stored, then 99 again, the
    // second 99 is logged too.
    reported_ = 0;
    render.need("SpriteRenderer of the sticker")->color =
        colours[static_cast<std::size_t>(stored - 1)];
}

}  // namespace skyshift
