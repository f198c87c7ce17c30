#pragma once
// The hit points of a destructible vehicle. Damage comes only through ApplyDamage (weapons of
// the kit find it through sky::IHealth); at zero the vehicle's death hook runs, the mission
// controller hears of a dead player, the wreck is spawned and the vehicle goes.
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Object.h"
#include "platform/kits/Health.h"
#include "platform/render/Renderers.h"

namespace skyshift {
using namespace sky;

class DamageManager : public Component, public IHealth {
    SKY_COMPONENT(DamageManager)
public:
    std::vector<std::shared_ptr<AudioClip>> HitSound;  // one at random per hit
    Ref<Object> Effect;                                // the wreck, cloned at death
    int HP = 100;                                      // may go below 0
    int HPmax = 0;                                     // HP when the component started
    Ref<ParticleSystem> OnFireParticle;                // burning below half health
    bool once = false;                                 // dead: no more damage

    void fields(FieldVisitor& v) override {
        v.field("HitSound", HitSound);
        v.field("Effect", Effect);
        v.field("HP", HP);
        v.state("HPmax", HPmax);
        v.field("OnFireParticle", OnFireParticle);
        v.state("once", once);
    }

    void Start() override;

    void ApplyDamage(int damage, Object* killer) override;
    int hitPoints() const override { return HP; }

    // Below this the vehicle burns: half of HPmax, truncated.
    int fireThreshold() const { return static_cast<int>(HPmax * 0.5); }

private:
    void Die(Object* killer);
    void DeathStep();
};

}  // namespace skyshift
