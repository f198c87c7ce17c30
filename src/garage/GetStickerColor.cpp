/*
 * Registers the GetStickerColor component, whose whole body is in its header.
 */
#include "garage/GetStickerColor.h"

#include "platform/core/Registry.h"

namespace skyshift {
SKY_REGISTER_COMPONENT(GetStickerColor);
}  // namespace skyshift
