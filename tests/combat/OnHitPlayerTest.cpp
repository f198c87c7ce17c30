// Hazards: every collision with the player's vehicle deals their damage through its health.
#include <gtest/gtest.h>

#include "CombatScene.h"
#include "combat/DamageManager.h"
#include "combat/OnHitPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderers.h"
#include "platform/services/Services.h"

namespace skyshift {
namespace {

// Rock gives no Damage and so uses the component's default, which the tests see as 100; Spikes
// sets 7. Ghost is tagged as a player but has no health.
constexpr const char* kHazards = R"(
  {"name":"Rock","position":[0,1,30],"components":[{"type":"BoxCollider","size":[20,20,2]},
     {"type":"OnHitPlayer"}]},
  {"name":"Spikes","components":[{"type":"OnHitPlayer","Damage":7}]},
  {"name":"Fire","components":[{"type":"ParticleSystem","playOnAwake":false}]},
  {"name":"Raider","tag":"Enemy","components":[{"type":"DamageManager","HP":100}]},
  {"name":"Taxi","tag":"TrafficCar","components":[{"type":"DamageManager","HP":100}]},
  {"name":"Ghost","tag":"Player"})";

class OnHitPlayerTest : public combat_testing::CombatScene {
protected:
    // Hides the base Load in order to give Rock its sound once the scene exists. Spikes gets none,
    // which makes it the silent hazard.
    void Load(const combat_testing::SceneOptions& o) {
        CombatScene::Load(o);
        auto clip = std::make_shared<AudioClip>();
        clip->name = "Hit";
        Get<OnHitPlayer>("/Rock").SoundOnHit = {clip};
    }
    void Hit(const char* hazard, const char* other) { Hit(hazard, Find(std::string("/") + other)); }
    // Calls the handler with a hand-made collision that holds just the other object, so the number
    // of hits is exact and does not depend on physics.
    void Hit(const char* hazard, Object& other) {
        Collision c;
        c.other = &other;
        Get<OnHitPlayer>(std::string("/") + hazard).OnCollisionEnter(c);
    }
    int hitSounds() {
        int n = 0;
        // Counts sounds played at a point with the clip named Hit, so other audio in the mission
        // does not disturb the number.
        for (auto& e : Audio::state().events) n += e.what == "at-point" && e.clip == "Hit";
        return n;
    }
    int failEvents() {
        int n = 0;
        for (auto& e : AnalyticsSink::Of(rt()).events()) n += e.event == "GamePlay_Fail";
        return n;
    }
};

TEST_F(OnHitPlayerTest, TheNinthHitOfAHundredEndsANineHundredPointMission) {
    Load({.level = 1, .extra = kHazards});
    auto& health = Get<DamageManager>("/Bike");
    ASSERT_EQ(health.HP, 900);
    ParticleSystem& fire = Get<ParticleSystem>("/Fire");
    health.OnFireParticle = &fire;

    // The fire limit is half of 900, which is 450: the fourth hit leaves 500 and no fire, the
    // fifth leaves 400 and starts it. Eight hits leave 100, so the ninth ends at exactly 0.
    for (int hit = 1; hit <= 8; ++hit) {
        Hit("Rock", "Bike");
        EXPECT_EQ(health.HP, 900 - 100 * hit);
        EXPECT_EQ(fire.isPlaying(), hit >= 5) << "hit " << hit;  // 400 < 450
    }
    EXPECT_EQ(hitSounds(), 8);
    EXPECT_FALSE(manager().gameOver);

    Object& bike = Find("/Bike");
    Hit("Rock", bike);
    EXPECT_EQ(health.HP, 0);
    EXPECT_TRUE(manager().gameOver);
    EXPECT_EQ(failEvents(), 1);
    EXPECT_EQ(bike.tag(), "Untagged");
    // Death took the tag away, and the hazard ignores anything not tagged Player. Putting it back
    // lets the hit reach the dead health component, which must refuse it.
    bike.SetTag("Player");  // as if a second contact came in the same step
    Hit("Rock", bike);      // after death: a sound, no damage
    EXPECT_EQ(health.HP, 0);
    EXPECT_EQ(failEvents(), 1);
    Step();
    EXPECT_EQ(rt().activeScene().FindPath("/Bike"), nullptr);
}

TEST_F(OnHitPlayerTest, OnlyThePlayerIsHurtAndAPlayerWithoutHealthOnlyHearsIt) {
    Load({.level = 1, .extra = kHazards});
    Hit("Rock", "Raider");
    Hit("Rock", "Taxi");
    EXPECT_EQ(Get<DamageManager>("/Raider").HP, 100);
    EXPECT_EQ(Get<DamageManager>("/Taxi").HP, 100);
    EXPECT_EQ(hitSounds(), 0) << "no sound for anything but the player";

    log::Capture logs;
    Hit("Rock", "Ghost");
    EXPECT_EQ(hitSounds(), 1);
    // A player without health is an accepted case, so nothing is logged.
    EXPECT_TRUE(logs.lines().empty());

    Hit("Spikes", "Bike");  // its own damage, and no sound list: silent
    EXPECT_EQ(Get<DamageManager>("/Bike").HP, 893);
    EXPECT_EQ(hitSounds(), 1);
}

TEST_F(OnHitPlayerTest, ARealCollisionHurtsOncePerContact) {
    Load({.level = 1, .extra = kHazards});
    auto& body = Get<Rigidbody>("/Bike");
    // The bike's front is 2 ahead of its centre and the rock's face is at 29, so the gap of 27
    // closes in about 1.35 seconds. The rest of the two seconds adds no second hit: 900 - 100 =
    // 800.
    body.SetVelocity({0, 0, 20});  // toward the rock, 30 ahead
    Advance(2.0);
    EXPECT_EQ(Get<DamageManager>("/Bike").HP, 800);
    EXPECT_EQ(hitSounds(), 1);
}

}  // namespace
}  // namespace skyshift
