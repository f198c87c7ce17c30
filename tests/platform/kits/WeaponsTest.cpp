/*
 * Exercises racks, launchers and munitions inside a headless runtime, with no flight through
 * physics: hits are made by calling Hit directly on a chosen object. The fixture's helpers build
 * tagged targets with hit points, bare munitions and launchers with a template round. Tests that
 * need a lock, a reload or a pause between shots step the runtime first, because a launcher
 * updates those over time and not inside Shoot. Results are read back from hit points, recorded
 * killers, shot counts and ammo.
 */
#include <gtest/gtest.h>

#include "KitTestHealth.h"
#include "platform/kits/Launcher.h"
#include "platform/kits/Munition.h"
#include "platform/kits/WeaponRack.h"
#include "support/Fixture.h"

namespace sky {
namespace {

using testing::KitTestHealth;

class WeaponsTest : public testing::Headless {
protected:
    Object& Target(const std::string& name, const std::string& tag, const Vec3& at, int hp = 100) {
        Object& o = Create(name);
        o.SetTag(tag);
        o.transform().SetPosition(at);
        o.AddComponent<KitTestHealth>().HP = hp;
        return o;
    }
    // A bare munition with the given tag, shot by `shooter`.
    Munition& Shot(const std::string& tag, Object* shooter, int damage = 25) {
        Object& o = Create("Shot");
        o.SetTag(tag);
        auto& m = o.AddComponent<Munition>();
        m.damage = damage;
        m.shooter = shooter;
        return m;
    }
    // The template round is switched off so that it is not itself a live shot; what Shoot returns
    // is active. A fireRate of 0 lets a test fire twice with no time passing, and a test of the
    // pacing sets its own value.
    Launcher& MakeLauncher(Object& on) {
        Object& tpl = Create("Round");
        tpl.AddComponent<Munition>();
        tpl.SetActive(false);
        auto& l = on.AddComponent<Launcher>();
        l.munition = &tpl;
        l.fireRate = 0;
        return l;
    }
};

TEST_F(WeaponsTest, RackLaunchesOnlyAnExistingLauncherAtTheCurrentIndex) {
    Object& ship = Create("Ship");
    auto& rack = ship.AddComponent<WeaponRack>();
    Object& gun = Create("Gun", &ship);
    auto& l = MakeLauncher(gun);
    Step();
    struct Case {
        std::vector<Launcher*> slots;
        int index;
        bool fires;
    };
    // The refused cases are an index past the end, a negative index and an empty slot. The last
    // case shows that an empty slot earlier in the list does not shift the index.
    for (const Case& c : {Case{{&l}, 0, true}, Case{{&l}, 1, false}, Case{{&l}, -1, false},
                          Case{{&l, nullptr}, 1, false}, Case{{nullptr, &l}, 1, true}}) {
        rack.launchers.assign(c.slots.begin(), c.slots.end());
        rack.currentWeapon = c.index;
        // One launcher serves every case, so its running count is compared before and after.
        const int before = l.shots;
        EXPECT_EQ(rack.LaunchWeapon(), c.fires) << c.index;
        EXPECT_EQ(l.shots - before, c.fires ? 1 : 0) << c.index;
        EXPECT_EQ(rack.currentWeapon, c.index);  // the index stays selected
    }
}

TEST_F(WeaponsTest, ProjectileTagRule) {
    struct Case {
        const char* shot;
        const char* victim;
        bool damaged;
    };
    Object& shooter = Create("Shooter");
    // Each side's shot spares its own side, and traffic is hurt by both. A damaging hit takes the
    // default 25 from 100 and leaves 75.
    for (Case c : {Case{"Bullet", "Enemy", true}, Case{"Bullet", "TrafficCar", true},
                   Case{"Bullet", "Player", false}, Case{"EnemyBullet", "Player", true},
                   Case{"EnemyBullet", "TrafficCar", true}, Case{"EnemyBullet", "Enemy", false}}) {
        Object& v = Target("Victim", c.victim, {0, 0, 0});
        Munition& m = Shot(c.shot, &shooter);
        m.Hit(v, {0, 0, 0});
        auto& h = *v.GetComponent<KitTestHealth>();
        EXPECT_EQ(h.HP, c.damaged ? 75 : 100) << c.shot << " on " << c.victim;
        if (c.damaged) {
            EXPECT_EQ(h.killers, std::vector<std::string>{"Shooter"});
        }
        EXPECT_TRUE(m.gameObject().destroyed());  // spent either way
        rt().Destroy(v);
        Step();
    }
}

TEST_F(WeaponsTest, HitReachesTheHealthOfAParentAndOnlyOnce) {
    Object& car = Target("Car", "Enemy", {0, 0, 0});
    Object& door = Create("Door", &car);
    Munition& m = Shot("Bullet", nullptr);
    // The door has no health of its own, so the hit climbs to the car. The second call finds the
    // munition spent: the car stays at 75 instead of dropping to 50. A null shooter is recorded as
    // "none".
    m.Hit(door, {0, 0, 0});
    m.Hit(door, {0, 0, 0});
    EXPECT_EQ(car.GetComponent<KitTestHealth>()->HP, 75);
    EXPECT_EQ(car.GetComponent<KitTestHealth>()->killers, std::vector<std::string>{"none"});
}

TEST_F(WeaponsTest, ExplosionDamagesEveryHealthWithinItsRadiusWhateverTheTag) {
    Object& shooter = Target("Me", "Player", {0, 0, 4});
    Target("In", "Enemy", {5, 0, 0});
    Target("Edge", "Enemy", {0, 10, 0});
    Target("Out", "Enemy", {10.5f, 0, 0});
    Target("Friend", "Player", {0, 0, -3});
    // Measured from the impact at the origin, Edge lies at exactly 10 and counts as inside, while
    // Out at 10.5 does not. The shooter at 4 is hurt by its own blast. In is both struck and
    // inside the radius, yet loses 30 only once.
    Munition& m = Shot("Bullet", &shooter, 30);
    m.explosive = true;
    m.explosionRadius = 10;
    m.Hit(Find("/In"), {0, 0, 0});
    for (auto [name, hp] : std::vector<std::pair<const char*, int>>{
             {"/In", 70}, {"/Edge", 70}, {"/Out", 100}, {"/Friend", 70}, {"/Me", 70}})
        EXPECT_EQ(Get<KitTestHealth>(name).HP, hp) << name;
}

TEST_F(WeaponsTest, LockOnTakesTheNearestInTheConeAndTheSwitchOffDropsIt) {
    Object& ship = Create("Ship");
    auto& l = MakeLauncher(ship);
    l.homing = true;
    // Near is about 3 degrees off the ship's forward axis and Beside about 76. Traffic is closest
    // of all and dead ahead, but its tag keeps it from being chosen.
    l.lockAngle = 20;
    Target("Far", "Enemy", {0, 0, 100});
    Target("Near", "Enemy", {3, 0, 50});
    Target("Beside", "Enemy", {20, 0, 5});  // nearer, but outside the cone
    Target("Traffic", "TrafficCar", {0, 0, 10});
    Step();
    ASSERT_TRUE(l.target);
    EXPECT_EQ(l.target->name(), "Near");
    Object* shot = l.Shoot();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->GetComponent<Munition>()->target.get(), &Find("/Near"));
    EXPECT_TRUE(shot->activeInHierarchy());
    l.homing = false;
    Step();
    EXPECT_FALSE(l.target);
}

TEST_F(WeaponsTest, DisabledLauncherFiresAtNothingAndDoesNotReload) {
    Object& ship = Create("Ship");
    auto& l = MakeLauncher(ship);
    l.homing = true;
    l.ammoMax = 2;
    l.reloadTime = 1;
    Target("Enemy1", "Enemy", {0, 0, 30});
    Step();
    ASSERT_TRUE(l.target);
    l.SetEnabled(false);
    Step();
    EXPECT_FALSE(l.target);
    Object* shot = l.Shoot();
    ASSERT_NE(shot, nullptr);
    EXPECT_FALSE(shot->GetComponent<Munition>()->target);  // fired straight, aiming at nothing
    ASSERT_NE(l.Shoot(), nullptr);
    EXPECT_EQ(l.ammo, 0);
    // Three seconds would cover the one-second reload several times over, so ammo staying at 0
    // shows that a disabled launcher does not count reload time. Once enabled, 1.1 seconds fill it
    // back to 2.
    Advance(3.0);
    EXPECT_EQ(l.ammo, 0);
    EXPECT_EQ(l.Shoot(), nullptr);
    l.SetEnabled(true);
    Advance(1.1);
    EXPECT_EQ(l.ammo, 2);
    EXPECT_TRUE(l.target);
}

TEST_F(WeaponsTest, FireRateSpacesShots) {
    Object& ship = Create("Ship");
    auto& l = MakeLauncher(ship);
    l.fireRate = 0.5f;
    Step();
    EXPECT_NE(l.Shoot(), nullptr);
    // A shot asked for too early returns null and is not counted, which is why the total ends at 2
    // after three calls.
    EXPECT_EQ(l.Shoot(), nullptr);
    Advance(0.5);
    EXPECT_NE(l.Shoot(), nullptr);
    EXPECT_EQ(l.shots, 2);
}

}  // namespace
}  // namespace sky
