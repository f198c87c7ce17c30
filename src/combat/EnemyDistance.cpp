#include "combat/EnemyDistance.h"

#include "gameplay/PT07GamePlay.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(EnemyDistance);

void EnemyDistance::Start() {
    wp = GetComponentInChildren<Launcher>();
    if (!wp) log::Warn("{}: no Launcher among the enemy's children; nothing to gate", Describe());
}

void EnemyDistance::Update() {
    if (PT07GamePlay* gp = PT07GamePlay::gamePlayScript.get())
        if (Object* player = gp->mainPlayer.get())
            dist = glm::distance(transform().position(), player->transform().position());
    if (Launcher* launcher = wp.get()) launcher->SetEnabled(dist < kRange);
}

}  // namespace skyshift
