#pragma once
// A sticker sprite of a garage car: follows the car's stored sticker colour every frame, so a
// choice in the stickers menu shows at once.
#include "garage/CarSpecs.h"
#include "garage/VehicleData.h"
#include "platform/core/Object.h"
#include "platform/render/Renderers.h"

namespace skyshift {
using namespace sky;

class StickerColor : public Component {
    SKY_COMPONENT(StickerColor)
public:
    Ref<SpriteRenderer> render;
    Ref<VehicleData> vehicleData;
    Ref<CarSpecs> carSpecs;

    void fields(FieldVisitor& v) override {
        v.state("render", render);
        v.state("vehicleData", vehicleData);
        v.state("carSpecs", carSpecs);
    }
    void Start() override;
    void Update() override;

private:
    int reported_ = 0;  // the bad stored value already logged, so a frame loop logs it once
};

}  // namespace skyshift
