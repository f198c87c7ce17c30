/*
 * Start finds the Button beside this component and gives it a listener that captures nothing from
 * the component.
 */
#include "menus/RateUS.h"

#include "platform/core/Registry.h"
#include "platform/services/Services.h"

namespace skyshift {

void RateUS::Start() {
    RateUSButton = GetComponent<Button>();
    RateUSButton.need("the Button on the RateUS object")->AddListener([] {
        ZorvexAds::Instance().RateUs();
    });
}

SKY_REGISTER_COMPONENT(RateUS);

}  // namespace skyshift
