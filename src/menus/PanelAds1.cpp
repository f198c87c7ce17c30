/*
 * Each callback looks the icon and native ads up afresh, so either may be absent, and drives the
 * banners through the shared ZorvexAds instance.
 */
#include "menus/PanelAds1.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/services/Services.h"

namespace skyshift {

void PanelAds1::OnEnable() {
    if (auto* icon = runtime().FindObjectOfType<ZorvexIconAd>()) icon->HideIcon();
    // The icon is already hidden by now, so a native ad holds back just the big banner.
    if (runtime().FindObjectOfType<ZorvexNativeAd>()) return;
    if (BigBannerPostion == BannerPostion1::TopRight)
        ZorvexAds::Instance().ShowBigBannerTopRight();
    else
        ZorvexAds::Instance().ShowBigBannerTopLeft();
}

void PanelAds1::OnDisable() {
    ZorvexAds::Instance().ShowSmartBanner();
    if (auto* icon = runtime().FindObjectOfType<ZorvexIconAd>()) icon->ShowIcon();
    log::Info("OnDisable In PanelAds");
}

void PanelAds1::OnDestroy() {
    if (auto* icon = runtime().FindObjectOfType<ZorvexIconAd>()) icon->HideIcon();
    log::Info("OnDestroy In PanelAds");
}

SKY_REGISTER_COMPONENT(PanelAds1);

}  // namespace skyshift
