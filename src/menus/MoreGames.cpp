/*
 * Finds the Button on its own object at Start and makes clicks ask the advertising service for
 * more apps.
 */
#include "menus/MoreGames.h"

#include "platform/core/Registry.h"
#include "platform/services/Services.h"

namespace skyshift {

void MoreGames::Start() {
    MoreAppsButton = GetComponent<Button>();
    MoreAppsButton.need("the Button on the MoreGames object")->AddListener([] {
        ZorvexAds::Instance().MoreApps();
    });
}

SKY_REGISTER_COMPONENT(MoreGames);

}  // namespace skyshift
