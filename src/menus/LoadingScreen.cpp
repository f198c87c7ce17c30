#include "menus/LoadingScreen.h"

#include <algorithm>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"

namespace skyshift {

void LoadingScreen::Start() {
    // Screens that return here may have left the game frozen; the wait below runs in game time.
    Time::SetTimeScale(1.f);
    elapsed = 0.f;
    if (bar) bar->SetFillAmount(0.f);
    Invoke(
        std::max(0.f, seconds), [this] { LoadNext(); }, "LoadNext");
}

void LoadingScreen::Update() {
    elapsed += Time::deltaTime();
    if (bar) bar->SetFillAmount(seconds > 0.f ? elapsed / seconds : 1.f);
}

void LoadingScreen::LoadNext() {
    runtime().LoadScene(nextScene);
}

SKY_REGISTER_COMPONENT(LoadingScreen);

}  // namespace skyshift
