#include "menus/LevelController.h"

#include <algorithm>
#include <string>

#include "menus/SpinWheel.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/services/Services.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Operations.h"
#include "progress/Keys.h"
#include "progress/Missions.h"

namespace skyshift {

namespace {
constexpr const char* kScreen = "LevelSelection";
}

void LevelController::Start() {
    if (Prefs::GetInt(keys::LevelLock) == 0) Prefs::SetInt(keys::LevelLock, keys::first::LevelLock);
    if (Prefs::GetInt(keys::CurrentLevel) == 0)
        Prefs::SetInt(keys::CurrentLevel, keys::first::CurrentLevel);
    Time::SetTimeScale(1.f);
    Audio::SetPaused(false);
    filling = 0.f;
    pressed = false;
    // The strip's page that holds the last chosen or next level; the pages come from the number
    // of missions, kLevelsPerPage to a page.
    const int pages =
        std::max(1, (Missions::Current().count() + kLevelsPerPage - 1) / kLevelsPerPage);
    counter = std::clamp((Prefs::GetInt(keys::CurrentLevel) - 1) / kLevelsPerPage, 0, pages - 1);

    const int open = Prefs::GetInt(keys::LevelLock);
    const int lockCount = static_cast<int>(locks.size());
    // A stored count above the overlays can only come from damaged data; open what there is
    // and still place the strip.
    if (open > lockCount)
        log::Warn(
            "LevelController: stored LevelLock {} is more than the {} level locks; opening all of "
            "them",
            open, lockCount);
    for (int i = 0; i < open && i < lockCount; ++i) At(locks, i, "locks")->SetActive(false);

    content->transform().SetLocalPosition({At(pos, counter, "pos").x, 0.f, 0.f});
}

void LevelController::Update() {
    if (!isOk) return;
    // Keeps growing past 1 until the scene changes; the image shows a full bar from 1 up.
    filling += Time::deltaTime() * kFillRate;
    inner->SetFillAmount(filling);
}

void LevelController::OnClick(int n) {
    if (pressed || Prefs::GetInt(keys::LevelLock) < n) return;
    if (n < 1 || n > static_cast<int>(levelBtns.size())) {
        // A button bound to a level the screen does not have: refuse it rather than take the
        // one press and leave the screen stuck.
        log::Warn("LevelController: no level button for level {} ({} buttons)", n,
                  levelBtns.size());
        return;
    }
    pressed = true;
    At(levelBtns, n - 1, "levelBtns")->transform().SetLocalScale({1, 1, 1});
    Prefs::SetInt(keys::CurrentLevel, n);
    loading->SetActive(true);
    isOk = true;
    CustomAnalytics::logLevelStarted("Level", std::to_string(n));
    Invoke(
        kLoadDelay, [this] { LoadGamePlay(); }, "LoadGamePlay");
}

void LevelController::LoadGamePlay() {
    runtime().LoadSceneAsync("GamePlay");
}

void LevelController::GotoMenu() {
    CustomAnalytics::logLevelStarted("Back", kScreen);
    runtime().LoadScene("garage_scene");
}

void LevelController::GotoSpinWheel() {
    CustomAnalytics::logLevelStarted("GotoSpin", kScreen);
    SpinWheel::OpenFrom(runtime());
}

SKY_REGISTER_COMPONENT(LevelController);
SKY_OPERATION(LevelController, OnClick);
SKY_OPERATION(LevelController, GotoMenu);
SKY_OPERATION(LevelController, GotoSpinWheel);

}  // namespace skyshift
