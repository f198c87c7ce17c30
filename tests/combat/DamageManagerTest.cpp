/*
 * Exercises DamageManager from the first hit to the death: when fire starts, what a lethal hit
 * does, what is left behind and how a player's death reaches the mission. The bare-vehicle tests
 * set HP, take a Step so that the start can record it as HPmax, then call ApplyDamage and read the
 * result. The death hook, the tag change and the wreck show in the same frame, but the vehicle
 * itself goes in the next Step, so a Ref is used to watch it disappear. The PlayerDeath tests put
 * the vehicle in a full mission, or in none.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/DamageManager.h"
#include "combat/FlightOnDead.h"
#include "gameplay/MissionScene.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/physics/Rigidbody.h"
#include "support/Fixture.h"

namespace skyshift {

// Records each death it hears of, and the killer named.
class DeathProbe : public FlightOnDead {
    SKY_COMPONENT(DeathProbe)
public:
    int deaths = 0;
    Object* killer = nullptr;
    bool throws = false;
    void OnDead(Object* k) override {
        ++deaths;
        killer = k;
        // Thrown after the death is recorded, as a hook with a broken reference would do halfway
        // through its work.
        if (throws) throw MissingReference("the probe's counter");
    }
};
SKY_REGISTER_COMPONENT(DeathProbe);

namespace {

class DamageManagerTest : public sky::testing::Headless {
protected:
    // HP is set before the first Step because the start copies it into HPmax. Callers must Step
    // before applying damage that depends on that maximum.
    Object& Vehicle(const std::string& name, const std::string& tag, int hp) {
        Object& v = Create(name);
        v.SetTag(tag);
        auto& dm = v.AddComponent<DamageManager>();
        dm.HP = hp;
        return v;
    }
    DamageManager& dm(Object& o) { return *o.GetComponent<DamageManager>(); }
};

TEST_F(DamageManagerTest, FireStartsBelowHalfTheStartingHitPointsTruncated) {
    struct Case {
        int hpMax, hpAfter;
        bool burning;
    };
    // Half is an integer division and the comparison is strict: 35 / 2 is 17, so 17 does not burn
    // and 16 does. With a maximum of 1 the half is 0, and 1 is not below it; that case applies
    // zero damage.
    for (const Case& c : {Case{100, 50, false}, Case{100, 49, true}, Case{35, 17, false},
                          Case{35, 16, true}, Case{1, 1, false}}) {
        SCOPED_TRACE(std::to_string(c.hpMax) + " -> " + std::to_string(c.hpAfter));
        Object& v = Vehicle("Car", "Enemy", c.hpMax);
        auto& fire = Create("Fire", &v).AddComponent<ParticleSystem>();
        // Assigned before the Step, so that the start finds the particle system and stops it.
        dm(v).OnFireParticle = &fire;
        Step();
        EXPECT_FALSE(fire.isPlaying());  // stopped at start
        dm(v).ApplyDamage(c.hpMax - c.hpAfter, nullptr);
        EXPECT_EQ(fire.isPlaying(), c.burning);
        rt().Destroy(v);
        Step();
    }
}

TEST_F(DamageManagerTest, DamageEqualToTheHitPointsKillsOnceAndLaterHitsDoNothing) {
    Object& enemy = Vehicle("Enemy", "Enemy", 100);
    auto clip = std::make_shared<AudioClip>();
    dm(enemy).HitSound = {clip};
    auto& hook = enemy.AddComponent<DeathProbe>();
    Object& shooter = Create("Shooter");
    Step();
    EXPECT_EQ(dm(enemy).HPmax, 100);
    const auto soundsBefore = Audio::state().events.size();
    dm(enemy).ApplyDamage(60, &shooter);
    EXPECT_EQ(dm(enemy).HP, 40);
    EXPECT_EQ(hook.deaths, 0);
    dm(enemy).ApplyDamage(40, &shooter);
    EXPECT_EQ(dm(enemy).HP, 0);
    EXPECT_TRUE(dm(enemy).once);
    EXPECT_EQ(hook.deaths, 1);
    EXPECT_EQ(hook.killer, &shooter);
    EXPECT_EQ(enemy.tag(), "Untagged");
    const auto soundsAtDeath = Audio::state().events.size();
    // Two hits, two sounds: the lethal hit is heard as well as the one before it.
    EXPECT_EQ(soundsAtDeath - soundsBefore, 2u);
    dm(enemy).ApplyDamage(500, &shooter);  // same frame, after death
    EXPECT_EQ(dm(enemy).HP, 0);
    EXPECT_EQ(hook.deaths, 1);
    EXPECT_EQ(Audio::state().events.size(), soundsAtDeath);
    // The Ref turns false once its object is destroyed; the plain reference may not be used after
    // the Step.
    Ref<Object> gone = &enemy;
    Step();
    EXPECT_FALSE(gone);  // destroyed at the end of the frame
}

TEST_F(DamageManagerTest, OverkillLeavesNegativeHitPointsWithoutWrapping) {
    Object& v = Vehicle("Car", "Untagged", 10);
    Step();
    dm(v).ApplyDamage(25, nullptr);
    EXPECT_EQ(dm(v).HP, -15);
    // HP starts below zero but the vehicle has not died yet, so the hit still counts. -100 -
    // 2147483647 would be 99 below INT_MIN, so the result has to stop at INT_MIN.
    Object& w = Vehicle("Tank", "Untagged", -100);
    Step();
    dm(w).ApplyDamage(INT_MAX, nullptr);
    EXPECT_EQ(dm(w).HP, INT_MIN);
}

TEST_F(DamageManagerTest, TrafficCarIsDeactivatedKeepsItsTagAndStillLeavesAWreck) {
    Object& wreck = Create("Wreck");
    wreck.SetActive(false);
    Object& car = Vehicle("Traffic", "TrafficCar", 30);
    dm(car).Effect = &wreck;
    car.transform().SetPosition({5, 0, 9});
    Step();
    dm(car).ApplyDamage(30, nullptr);
    Step();
    // A traffic car is switched off instead of destroyed, so the object stays usable and the
    // checks below can go on reading it.
    ASSERT_FALSE(car.destroyed());
    EXPECT_FALSE(car.activeSelf());
    EXPECT_EQ(car.tag(), "TrafficCar");
    int wrecks = 0;
    rt().ForEachObject([&](Object& o) {
        // The copy's name begins with the template's name, so the prefix finds it and the address
        // test leaves the template out.
        if (&o != &wreck && o.name().rfind("Wreck", 0) == 0) {
            ++wrecks;
            EXPECT_NEAR(glm::distance(o.transform().position(), Vec3(5, 0, 9)), 0.f, 1e-4f);
        }
    });
    EXPECT_EQ(wrecks, 1);
    // Shown again, it stays dead.
    car.SetActive(true);
    // Reactivation does not reset the death: were the hit accepted, HP would go from 0 to -5.
    dm(car).ApplyDamage(5, nullptr);
    EXPECT_EQ(dm(car).HP, 0);
}

TEST_F(DamageManagerTest, WreckTakesTheVehiclesVelocityAndASpin) {
    Object& wreck = Create("Wreck");
    wreck.AddComponent<Rigidbody>().useGravity = false;
    wreck.SetActive(false);
    Object& enemy = Vehicle("Enemy", "Enemy", 10);
    auto& rb = enemy.AddComponent<Rigidbody>();
    rb.useGravity = false;
    rb.isKinematic = true;  // holds the velocity it is given, untouched by a step
    rb.SetVelocity({3, 0, 4});
    dm(enemy).Effect = &wreck;
    Step();
    dm(enemy).ApplyDamage(10, nullptr);
    Object* clone = nullptr;
    rt().ForEachObject([&](Object& o) {
        if (&o != &wreck && o.name().rfind("Wreck", 0) == 0) clone = &o;
    });
    ASSERT_NE(clone, nullptr);
    auto& cb = *clone->GetComponent<Rigidbody>();
    EXPECT_EQ(cb.velocity(), Vec3(3, 0, 4));
    // Read before another Step, while the spin is still waiting to be applied to the body.
    EXPECT_GT(glm::length(cb.pendingTorque), 0.f);
}

TEST_F(DamageManagerTest, ABrokenDeathHookStillLetsTheVehicleDie) {
    log::Capture capture;
    Object& enemy = Vehicle("Enemy", "Enemy", 10);
    enemy.AddComponent<DeathProbe>().throws = true;
    Ref<Object> ref = &enemy;
    Step();
    dm(enemy).ApplyDamage(10, nullptr);
    Step();
    EXPECT_FALSE(ref);
    // The hook's exception is caught and logged once, and the removal of the vehicle goes on after
    // it.
    EXPECT_EQ(capture.Count("OnDead stopped"), 1);
}

TEST_F(DamageManagerTest, HealthIsWhatTheKitsWeaponsFind) {
    Object& v = Vehicle("Plane", "Enemy", 70);
    Object& part = Create("Wing", &v);
    Step();
    // Starts from the wing, which has no health of its own, so the search has to climb to the
    // parent. Damage sent through the interface lands on the same HP: 70 - 20 = 50.
    IHealth* h = FindHealth(part);
    ASSERT_EQ(h, static_cast<IHealth*>(&dm(v)));
    h->ApplyDamage(20, nullptr);
    EXPECT_EQ(h->hitPoints(), 50);
}

TEST(PlayerDeath, CallsGameOverExactlyOnceAndRemovesTheVehicle) {
    testing::MissionScene s;
    s.Build(1);
    Object& player = *s.gp->mainPlayer;
    Ref<Object> ref = &player;
    // The hits come in one frame with no Step between them, so the tag change, the game over and
    // the fail event must follow from ApplyDamage itself.
    for (int i = 0; i < 3; ++i) s.health(player).ApplyDamage(400, nullptr);
    EXPECT_EQ(player.tag(), "Untagged");
    EXPECT_TRUE(s.manager().gameOver);
    EXPECT_EQ(s.CountEvents("GamePlay_Fail"), 1);
    EXPECT_TRUE(s.gp->gameOverPanel->activeSelf());
    s.Step();
    EXPECT_FALSE(ref);
    // Opened after the vehicle is gone, to show that a frame without it runs with no component
    // reporting that it stopped.
    log::Capture capture;
    s.Step();
    EXPECT_FLOAT_EQ(s.gp->healthBar->fillAmount(), 0.f);  // the destroyed form: an empty bar
    EXPECT_EQ(capture.Count("stopped"), 0);
}

TEST(PlayerDeath, WithoutAMissionControllerTheVehicleStillDies) {
    sky::testing::HeadlessFixture f;
    log::Capture capture;
    Object& v = f.Create("Player");
    v.SetTag("Player");
    v.AddComponent<DamageManager>().HP = 5;
    Ref<Object> ref = &v;
    f.Step();
    v.GetComponent<DamageManager>()->ApplyDamage(5, nullptr);
    f.Step();
    EXPECT_FALSE(ref);
    // The absent controller is logged, and the vehicle is removed all the same.
    EXPECT_EQ(capture.Count("no mission controller"), 1);
}

}  // namespace
}  // namespace skyshift
