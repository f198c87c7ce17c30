#pragma once
// A hazard: every collision with the player's vehicle deals `Damage` to it, with a hit sound.
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class OnHitPlayer : public Component {
    SKY_COMPONENT(OnHitPlayer)
public:
    int Damage = 100;
    std::vector<std::shared_ptr<AudioClip>> SoundOnHit;
    void fields(FieldVisitor& v) override {
        v.field("Damage", Damage);
        v.field("SoundOnHit", SoundOnHit);
    }
    void OnCollisionEnter(const Collision& collision) override;
};

}  // namespace skyshift
