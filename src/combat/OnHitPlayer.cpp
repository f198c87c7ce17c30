/*
 * Answers a collision with an object tagged "Player" by playing one random sound at the hazard's
 * position and passing Damage to that object's DamageManager.
 */
#include "combat/OnHitPlayer.h"

#include "combat/DamageManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(OnHitPlayer);

void OnHitPlayer::OnCollisionEnter(const Collision& collision) {
    Object& other = collision.gameObject();
    // DamageManager drops this tag at death, so a vehicle that has already died is ignored here.
    if (!other.CompareTag("Player")) return;
    if (!SoundOnHit.empty()) {
        const int pick = runtime().random().Range(0, static_cast<int>(SoundOnHit.size()));
        AudioSource::PlayClipAtPoint(SoundOnHit[static_cast<std::size_t>(pick)],
                                     transform().position());
    }
    // The player's own vehicle is named as the killer.
    if (auto* health = other.GetComponent<DamageManager>()) health->ApplyDamage(Damage, &other);
}

}  // namespace skyshift
