#pragma once
// The customization tables shared by the garage and every car model: materials, colour swatches
// and tyre designs, all scene data. The holder outlives scene loads.
#include <memory>
#include <vector>

#include "platform/core/Object.h"
#include "platform/render/Assets.h"

namespace skyshift {
using namespace sky;

class VehicleData : public Component {
    SKY_COMPONENT(VehicleData)
public:
    std::vector<std::shared_ptr<Material>> carMats;
    std::vector<std::shared_ptr<Material>> carMats2;
    std::vector<std::shared_ptr<Material>> carMats3;
    std::vector<std::shared_ptr<Material>> tyreMats;
    std::vector<std::shared_ptr<Material>> tyreMats2;
    std::vector<std::shared_ptr<Material>> tyreMats3;
    std::vector<Color> carColors;
    std::vector<Color> tyreColors;
    std::vector<Color> stickerColors;
    std::vector<std::shared_ptr<Texture>> tyreTextures;

    void fields(FieldVisitor& v) override {
        v.field("carMats", carMats);
        v.field("carMats2", carMats2);
        v.field("carMats3", carMats3);
        v.field("tyreMats", tyreMats);
        v.field("tyreMats2", tyreMats2);
        v.field("tyreMats3", tyreMats3);
        v.field("carColors", carColors);
        v.field("tyreColors", tyreColors);
        v.field("stickerColors", stickerColors);
        v.field("tyreTextures", tyreTextures);
    }
    // The first holder outlives the scene that made it; a later one removes its own object.
    void Awake() override;

    // The scene's holder; stops the caller's operation when there is none.
    static VehicleData& Find(Runtime& rt);
    // An entry of a material table; a position outside it or an empty entry stops the operation.
    static Material& MaterialAt(std::vector<std::shared_ptr<Material>>& table, long long index,
                                const char* name);
};

}  // namespace skyshift
