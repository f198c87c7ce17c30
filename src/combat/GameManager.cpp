#include "combat/GameManager.h"

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
// FlightHud only declares FlightModel and Launcher; its field list needs them whole.
#include "platform/kits/FlightHud.h"
#include "platform/kits/FlightModel.h"
#include "platform/kits/Launcher.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(GameManager);

void GameManager::Start() {
    Score = 0;
    Killed = 0;
}

void GameManager::AddScore(int score) {
    Score += score;
    Killed += 1;
}

void GameManager::GameOver() {
    if (auto* hud = runtime().FindObjectOfType<FlightHud>()) hud->mode = kHudGameOverMode;
}

}  // namespace skyshift
