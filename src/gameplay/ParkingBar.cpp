/*
 * Fills the bar frame by frame in Update and, once full, freezes the vehicle and hands over to
 * StartFading. That adds one to the controller's taskCounter, which the bar shares with the rest
 * of the scene, and the mission number picks the follow-up. Missions 1 and 2 go on to
 * CheckForNextTask, missions 3 to 5 to CheckForComplete, and for other numbers the task is only
 * counted.
 */
#include "gameplay/ParkingBar.h"

#include "gameplay/PT07GamePlay.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"
#include "progress/Manager.h"
#include "ui_effects/FadeInOut.h"

namespace skyshift {

namespace {
PT07GamePlay& Controller() {
    return *PT07GamePlay::gamePlayScript;
}

void DisableImage(Object& o) {
    o.Require<Image>().SetEnabled(false);
}
}  // namespace

void ParkingBar::SetInner(float x) {
    inner.need("inner")->transform().SetLocalScale({x, 1.f, 1.f});
}

void ParkingBar::OnEnable() {
    fill = 0;
    SetInner(0);
    once = false;
}

void ParkingBar::Update() {
    if (once) return;
    if (fill >= 1) {
        fill = 1;
        SetInner(1);
        once = true;
        Controller().mainPlayer.need("mainPlayer")->Require<Rigidbody>("mainPlayer").isKinematic =
            true;
        StartFading();
        return;
    }
    // Full on one frame, completed on the next.
    fill += speed * Time::deltaTime();
    // May draw slightly past full: with speed 0.5 and a 0.02 s frame, 0.995 becomes 1.005. The
    // next Update sets it back to 1.
    SetInner(fill);
}

void ParkingBar::StartFading() {
    PT07GamePlay& gp = Controller();
    gp.taskCounter += 1;
    switch (gp.currentLevel) {
        case 1:
            if (gp.taskCounter == 1) {
                gp.fadeScript.need("fadeScript")->StartFading();
                Invoke(
                    kNextTaskDelay, [this] { CheckForNextTask(); }, "CheckForNextTask");
            } else if (gp.taskCounter == 2) {
                CheckForNextTask();
            }
            break;
        case 2:
            if (gp.taskCounter == 1) {
                gp.fadeScript.need("fadeScript")->StartFading();
                Invoke(
                    kNextTaskDelay, [this] { CheckForNextTask(); }, "CheckForNextTask");
            }
            break;
        case 3:
        case 4:
        case 5:
            CheckForComplete();
            break;
        default:
            break;
    }
}

void ParkingBar::CheckForNextTask() {
    SetInner(0);
    PT07GamePlay& gp = Controller();
    // The counter is read when this runs, not when it was scheduled. In mission 1 the second task
    // arrives with taskCounter 2, so the bar is emptied but the vehicle stays visible.
    if ((gp.currentLevel == 1 || gp.currentLevel == 2) && gp.taskCounter == 1)
        gp.mainPlayer.need("mainPlayer")->SetActive(false);
}

void ParkingBar::CheckForComplete() {
    Manager& m = Manager::Instance();
    if (m.levelComplete) return;
    // Set before the wait below, because Timer stops counting while this flag is up; otherwise
    // time could run out during the 6 seconds before LevelComplete is called.
    m.levelComplete = true;
    PT07GamePlay& gp = Controller();
    gp.mCam.need("mCam")->SetActive(false);
    const int level = gp.currentLevel;
    if (level != 1 && level != 2 && level != 7 && level != 8) {
        Object* rotateCam = gp.mainPlayer.need("mainPlayer")->FindChild("RotateCam");
        if (!rotateCam) throw MissingReference("the child \"RotateCam\" of mainPlayer");
        rotateCam->SetActive(true);
    }
    Invoke(
        kFinishSeconds, [this] { CallLevelComplete(); }, "CallLevelComplete");
    gp.HideControlles();
    DisableImage(gameObject());
    DisableImage(gameObject().GetChild(0).GetChild(0));
}

void ParkingBar::CallLevelComplete() {
    Controller().LevelComplete();
}

SKY_REGISTER_COMPONENT(ParkingBar);

}  // namespace skyshift
