#pragma once
// What the combat code knows of the running mission: a kill counted (its count shown, a score
// popup, the check against the target), the player's vehicle destroyed, a task finished, and the
// form the player drives. The mission controller implements it and registers itself when it is
// created, so combat reaches the mission without including the gameplay folder, the way the
// kits reach a vehicle's hit points through IHealth.
#include "platform/core/Object.h"

namespace skyshift {

class IMission {
public:
    virtual ~IMission() = default;

    // The running mission, or null when there is none (no mission scene, or it was left).
    static IMission* Current();
    // The running mission; none stops the operation (MissingReference).
    static IMission& Running();
    // The controller of a mission scene, at its creation: overwritten by the next one.
    static void Register(sky::Component& controller);
    // The running mission's controller as a component (for log lines), or null.
    static sky::Component* Controller();

    // --- a kill counted (the caller has raised Manager.enemyKilled)
    virtual void ShowKills(int kills) = 0;     // the kill counter's text
    virtual void InstScore() = 0;              // one score popup
    virtual void CheckForLevelComplete() = 0;  // won when the count equals the target
    // --- the player's vehicle destroyed
    virtual void GameOver() = 0;
    // --- a task finished the mission
    virtual void LevelComplete() = 0;
    // The form the player drives, or null.
    virtual sky::Object* PlayerVehicle() const = 0;
};

}  // namespace skyshift
