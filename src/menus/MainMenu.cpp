/*
 * Restores normal speed and sound when the menu scene starts, then answers buttons that call its
 * registered operations by name. Exit and No scale the same panel up and down, and each leaves the
 * rest to a completion callback, so the panel is switched off only after the shrinking has ended.
 * Play hands over to another scene.
 */
#include "menus/MainMenu.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/services/Services.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Operations.h"

namespace skyshift {

namespace {
constexpr const char* kScreen = "MainMenu";
}

void MainMenu::Start() {
    // Puts speed and sound back to normal whatever an earlier scene left set.
    Time::SetTimeScale(1.f);
    Audio::SetPaused(false);
}

void MainMenu::Play() {
    CustomAnalytics::logLevelStarted("Play", kScreen);
    runtime().LoadScene("garage_scene");
}

void MainMenu::Exit() {
    CustomAnalytics::logLevelStarted("Exit", kScreen);
    // Active before the tween starts, so the growing can be seen.
    exitPanel->SetActive(true);
    // Grows from its current scale: zero after a No, so every opening looks the same.
    Tween::Scale(*exitPanel, {1, 1, 1}, 1.f)
        .SetEase(Ease::OutBack)
        .OnComplete(
            *this, [this] { ShowAd(); }, "ShowAd");
}

void MainMenu::Yes() {
    CustomAnalytics::logLevelStarted("Exit_Yes", kScreen);
    Application::Quit();
}

void MainMenu::No() {
    CustomAnalytics::logLevelStarted("Exit_No", kScreen);
    Tween::Scale(*exitPanel, {0, 0, 0}, 1.f)
        .SetEase(Ease::InBack)
        .OnComplete(
            *this, [this] { FalseExitPanel(); }, "FalseExitPanel");
}

void MainMenu::FalseExitPanel() {
    exitPanel->SetActive(false);
}

void MainMenu::ShowAd() {}

void MainMenu::RateUs() {
    CustomAnalytics::logLevelStarted("RateUs_Panel", kScreen);
    AppLinks::OpenStorePage();
}

void MainMenu::MoreApps() {
    CustomAnalytics::logLevelStarted("MoreApps", kScreen);
    AppLinks::OpenPublisherPage();
}

SKY_REGISTER_COMPONENT(MainMenu);
SKY_OPERATION(MainMenu, Play);
SKY_OPERATION(MainMenu, Exit);
SKY_OPERATION(MainMenu, Yes);
SKY_OPERATION(MainMenu, No);
SKY_OPERATION(MainMenu, RateUs);
SKY_OPERATION(MainMenu, MoreApps);

}  // namespace skyshift
