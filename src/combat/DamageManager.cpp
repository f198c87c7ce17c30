/*
 * Takes a vehicle from hit to removal. ApplyDamage plays a sound, lowers HP and, at zero or less,
 * hands over to Die, which runs the death hook and reports a dead player. Die ends in DeathStep,
 * which spawns the wreck and then removes the vehicle. The once flag ties them together: it lets a
 * death run a single time.
 */
#include "combat/DamageManager.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "combat/FlightOnDead.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Rigidbody.h"
#include "progress/Mission.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(DamageManager);

void DamageManager::Start() {
    // The starting HP counts as full health, and fireThreshold is derived from it: 75 gives 37.
    HPmax = HP;
    once = false;
    if (OnFireParticle) OnFireParticle->Stop();
}

void DamageManager::ApplyDamage(int damage, Object* killer) {
    if (once) return;
    if (!HitSound.empty()) {
        const int pick = runtime().random().Range(0, static_cast<int>(HitSound.size()));
        AudioSource::PlayClipAtPoint(HitSound[static_cast<std::size_t>(pick)],
                                     transform().position());
    }
    // Hit points have no lower bound, but a huge hit must not wrap round to a huge health.
    HP = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{HP} - damage, INT_MIN, INT_MAX));
    // With HPmax at 100, 50 hit points do not burn yet and 49 do.
    if (OnFireParticle && HP < fireThreshold()) OnFireParticle->Play();
    if (HP > 0) return;
    Die(killer);
}

void DamageManager::Die(Object* killer) {
    // Set before the hook runs, so damage dealt from inside the hook returns at once instead of
    // starting a second death.
    once = true;
    // A broken hook or controller is logged and must not keep a dead vehicle in the world.
    if (auto* hook = GetComponent<FlightOnDead>())
        runtime().Guard(hook, "OnDead", [&] { hook->OnDead(killer); });
    if (gameObject().CompareTag("Player")) {
        // The hook above still saw the "Player" tag; from here on, GameOver included, a test for
        // that tag no longer matches this vehicle.
        gameObject().SetTag("Untagged");
        if (IMission* mission = IMission::Current())
            runtime().Guard(IMission::Controller(), "GameOver", [&] { mission->GameOver(); });
        else
            log::Warn("{}: the player's vehicle died with no mission controller to tell",
                      Describe());
    } else if (gameObject().CompareTag("Enemy")) {
        gameObject().SetTag("Untagged");
    }
    DeathStep();
}

void DamageManager::DeathStep() {
    Object& self = gameObject();
    if (Effect) {
        Object& wreck =
            runtime().Instantiate(*Effect, transform().position(), transform().rotation());
        auto* body = self.GetComponent<Rigidbody>();
        auto* wreckBody = wreck.GetComponent<Rigidbody>();
        // The wreck takes over the vehicle's velocity and gets a random spin only if both have a
        // Rigidbody; otherwise it is left as cloned.
        if (body && wreckBody) {
            Random& random = runtime().random();
            const Vec3 spin = math::EulerAngles(random.RotationUniform());
            const int strength = random.Range(100, 2000);
            wreckBody->SetVelocity(body->velocity());
            wreckBody->AddTorque(spin * static_cast<float>(strength));
        }
    }
    // A traffic car is only deactivated, so its object outlives the death, while other vehicles
    // are destroyed.
    if (self.CompareTag("TrafficCar"))
        self.SetActive(false);
    else
        runtime().Destroy(self);
}

}  // namespace skyshift
