#include "gameplay/CollisionScript.h"

#include "gameplay/PT07GamePlay.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "progress/Manager.h"

namespace skyshift {

void CollisionScript::OnTriggerEnter(Object& other) {
    Manager& m = Manager::Instance();
    const bool settled = m.levelComplete || m.gameOver || m.pause;
    if (other.CompareTag("Water") && !settled) {
        m.gameOver = true;
        PT07GamePlay::gamePlayScript->GameOver();
        return;
    }
    if (other.CompareTag("Finish") && !settled) {
        sky::log::Info("completed");
        m.levelComplete = true;
        PT07GamePlay& gp = *PT07GamePlay::gamePlayScript;
        Object* rotateCam = gp.mainPlayer.need("mainPlayer")->FindChild("RotateCam");
        if (!rotateCam) throw MissingReference("the child \"RotateCam\" of mainPlayer");
        rotateCam->SetActive(true);
        gp.HideControlles();
        // The completion belongs to the mission, not to this car: a car destroyed during the
        // finish sequence must not take the pending win with it (its loss is already refused).
        PT07GamePlay* controller = &gp;
        gp.Invoke(
            kFinishSeconds, [controller] { controller->LevelComplete(); }, "CallLevelComplete");
    }
}

void CollisionScript::CallLevelComplete() {
    PT07GamePlay::gamePlayScript->LevelComplete();
}

SKY_REGISTER_COMPONENT(CollisionScript);

}  // namespace skyshift
