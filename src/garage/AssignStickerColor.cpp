/*
 * Copies stickerColor from the nearest GetStickerColor, on the sticker or above it, into the
 * sprite; the source must hold its colour before this Start runs.
 */
#include "garage/AssignStickerColor.h"

#include "garage/GetStickerColor.h"
#include "platform/core/Registry.h"
#include "platform/render/Renderers.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(AssignStickerColor);

void AssignStickerColor::Start() {
    Ref<SpriteRenderer> sprite = GetComponent<SpriteRenderer>();
    Ref<GetStickerColor> source = GetComponentInParent<GetStickerColor>();
    sprite.need("SpriteRenderer of the sticker")->color =
        source.need("GetStickerColor on the sticker or above it")->stickerColor;
}

}  // namespace skyshift
