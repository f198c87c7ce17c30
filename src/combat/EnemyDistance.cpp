/*
 * Measures the distance to the player's vehicle each frame and switches the launcher found in
 * Start accordingly.
 */
#include "combat/EnemyDistance.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "progress/Mission.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(EnemyDistance);

void EnemyDistance::Start() {
    wp = GetComponentInChildren<Launcher>();
    if (!wp) log::Warn("{}: no Launcher among the enemy's children; nothing to gate", Describe());
}

void EnemyDistance::Update() {
    // Without a mission or a player vehicle dist keeps its last value, and the gate is set from
    // that.
    if (IMission* mission = IMission::Current())
        if (Object* player = mission->PlayerVehicle())
            dist = glm::distance(transform().position(), player->transform().position());
    if (Launcher* launcher = wp.get()) launcher->SetEnabled(dist < kRange);
}

}  // namespace skyshift
