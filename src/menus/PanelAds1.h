#pragma once
// While its panel is visible, the big banner replaces the normal one and the icon ad is hidden;
// when the panel goes, the normal banner and the icon ad come back. A native ad on screen takes
// the big banner's place.
#include "menus/BannerPostion1.h"
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class PanelAds1 : public Component {
    SKY_COMPONENT(PanelAds1)
public:
    BannerPostion1 BigBannerPostion = BannerPostion1::TopLeft;

    void fields(FieldVisitor& v) override { v.field("BigBannerPostion", BigBannerPostion); }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace skyshift
