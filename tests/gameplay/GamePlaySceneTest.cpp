#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/DamageManager.h"
#include "gameplay/CheckpointController.h"
#include "gameplay/PT07GamePlay.h"
#include "gameplay/ParkingBar.h"
#include "gameplay/ScaleBtnEffect.h"
#include "gameplay/Timer.h"
#include "platform/core/Log.h"
#include "platform/kits/Health.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Catalog.h"
#include "platform/render/Renderers.h"
#include "platform/store/Prefs.h"
#include "platform/ui/UISystem.h"
#include "progress/Keys.h"
#include "progress/Manager.h"
#include "support/Fixture.h"

namespace skyshift {
namespace {

// The mission scene as the game ships it (assets/scenes/GamePlay.json), loaded for a mission and
// played through its buttons.
class GamePlaySceneTest : public sky::testing::Headless {
protected:
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(RenderCatalog::LoadDefault(rt(), &err)) << err;
        rt().AddScene("GamePlay",
                      std::string(SKYSHIFT_SOURCE_DIR) + "/assets/scenes/GamePlay.json");
        rt().AddSceneText("garage_scene", R"({"objects":[]})");
        rt().AddSceneText("MainMenu", R"({"objects":[]})");
        listener_ = log::AddListener([this](log::Level level, std::string_view line) {
            if (level == log::Level::Warn || level == log::Level::Error)
                problems.emplace_back(line);
        });
    }
    void TearDown() override { log::RemoveListener(listener_); }

    void Open(int mission, int vehicle = 0) {
        Prefs::SetInt(keys::CurrentLevel, mission);
        Prefs::SetInt(keys::LevelLock, mission);
        Prefs::SetInt(keys::VehicleNumber, vehicle);
        std::string err;
        ASSERT_TRUE(rt().LoadSceneNow("GamePlay", &err)) << err;
        Step();
    }
    bool Press(const char* op) { return UISystem::Of(rt()).Press(op); }
    PT07GamePlay& gp() { return *PT07GamePlay::gamePlayScript; }
    Manager& manager() { return Manager::Instance(); }
    Object& group(int mission) { return Find("/Missions/Mission" + std::to_string(mission)); }

    // Enemies of a mission group, placed ones only (spawned copies are not below it).
    static int CountEnemies(Object& o) {
        int n = o.CompareTag("Enemy") ? 1 : 0;
        for (auto& c : o.children()) n += CountEnemies(*c);
        return n;
    }
    // Kills `n` of the active enemies through their health, the player's form as the killer.
    void Kill(int n) {
        Object* player = gp().mainPlayer.get();
        auto enemies = rt().FindObjectsWithTag("Enemy");
        ASSERT_GE(static_cast<int>(enemies.size()), n);
        for (int i = 0; i < n; ++i) {
            IHealth* h = FindHealth(*enemies[static_cast<std::size_t>(i)]);
            ASSERT_NE(h, nullptr) << enemies[static_cast<std::size_t>(i)]->path();
            h->ApplyDamage(h->hitPoints(), player);
        }
    }
    // Puts the player's current form at `p`, as a jump would.
    void Teleport(const Vec3& p) {
        Object& player = *gp().mainPlayer;
        player.transform().SetPosition(p);
        if (auto* rb = player.GetComponent<Rigidbody>()) {
            rb->SetVelocity(Vec3(0));
            rb->MovePosition(p);
        }
    }

    std::vector<std::string> problems;  // warnings and errors logged

private:
    int listener_ = 0;
};

TEST_F(GamePlaySceneTest, EveryMissionGroupHoldsItsEnemiesTasksAndCountdown) {
    Open(1);
    ASSERT_EQ(gp().levelHurdles.size(), 10u);
    ASSERT_EQ(Find("/BikePos").childCount(), 10);
    ASSERT_EQ(gp()._bus.size(), 5u);
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("mission " + std::to_string(n));
        Object& g = group(n);
        EXPECT_EQ(gp().levelHurdles[static_cast<std::size_t>(n - 1)].get(), &g);
        EXPECT_GT(CountEnemies(g), Missions::Current().at(n).killTarget);
        EXPECT_NE(g.FindPath("BattleCenter"), nullptr);
        EXPECT_GT(g.FindPath("Hazards")->childCount(), 0);
        EXPECT_NE(g.FindPath("HomingZone"), nullptr);
        auto* route = g.FindPath("Route")->GetComponent<CheckpointController>();
        ASSERT_NE(route, nullptr);
        EXPECT_FALSE(route->CheckpointsList.empty());
        auto* timer = g.FindPath("Timer")->GetComponent<Timer>();
        ASSERT_NE(timer, nullptr);
        EXPECT_GE(timer->time, 180.f);
        // Parking in missions 3 to 5, a finish zone in 6 to 10; 1 and 2 are won by kills alone.
        EXPECT_EQ(g.FindPath("Route/Parking") != nullptr, n >= 3 && n <= 5);
        Object* finish = g.FindPath("Finish");
        EXPECT_EQ(finish != nullptr, n > 5);
        if (finish) {
            EXPECT_TRUE(finish->CompareTag("Finish"));
        }
    }
}

struct MissionCase {
    int mission;
    int vehicle;
    bool rain;
};

class GamePlayMissionTest : public GamePlaySceneTest,
                            public ::testing::WithParamInterface<MissionCase> {};

// Load, brief, start, fly, and win by the kill target, for a plain mission, the one with the
// pulsing switch button, a rain mission and the last one.
TEST_P(GamePlayMissionTest, LoadsStartsFliesAndIsWonByItsKillTarget) {
    const MissionCase c = GetParam();
    Open(c.mission, c.vehicle);
    EXPECT_TRUE(problems.empty()) << problems.front();

    Object& car = Find("/Vehicles/Car" + std::to_string(c.vehicle + 1));
    EXPECT_EQ(gp().bike.get(), &car);
    EXPECT_TRUE(car.activeSelf());
    Transform& pose = Find("/BikePos").transform().GetChild(c.mission - 1);
    EXPECT_EQ(car.transform().position(), pose.position());
    EXPECT_EQ(manager().totalEnemy, Missions::Current().at(c.mission).killTarget);
    EXPECT_EQ(Get<Text>("/HUDCanvas/Controls/Target/Value").text,
              std::to_string(manager().totalEnemy));
    EXPECT_EQ(Get<ScaleBtnEffect>("/HUDCanvas/Controls/SwitchMode").enabled(), c.mission == 2);
    EXPECT_EQ(Find("/RainLight").activeSelf(), c.rain);
    EXPECT_EQ(RenderSettings::current()->skybox->name, c.rain ? "SkyRain" : "Sky");

    // The briefing types, then its start button starts the mission and its countdown.
    Advance(2.0);
    EXPECT_FALSE(Get<Text>("/HUDCanvas/StoryPanel/Text").text.empty());
    ASSERT_TRUE(Press("PT07GamePlay.StartLevel"));
    Step();
    EXPECT_FALSE(Find("/HUDCanvas/StoryPanel").activeSelf());
    EXPECT_TRUE(group(c.mission).activeSelf());
    EXPECT_TRUE(Find("/HUDCanvas/BikeControls").activeSelf());
    Timer& timer = *group(c.mission).FindPath("Timer")->GetComponent<Timer>();
    const float full = timer.time;
    Advance(1.0);
    EXPECT_NEAR(timer.time, full - 1.f, 0.05f);
    EXPECT_FALSE(Get<Text>("/HUDCanvas/Controls/TimerText").text.empty());

    // Take off: the flying form, its cameras and controls take over. The traffic spawner moves
    // to the flight rig; the traffic it made stays on the roads.
    Object* traffic = rt().FindWithTag("TrafficCar");
    ASSERT_NE(traffic, nullptr);
    const Vec3 trafficAt = traffic->transform().position();
    ASSERT_TRUE(Press("PT07GamePlay.ChangeMode"));
    Step();
    EXPECT_LT(math::Distance(traffic->transform().position(), trafficAt), 1.f);
    EXPECT_TRUE(manager().isFly);
    EXPECT_TRUE(Find("/FlyBike").activeInHierarchy());
    EXPECT_FALSE(car.activeSelf());
    EXPECT_TRUE(Find("/FlyBike/FlightCameras").activeInHierarchy());
    EXPECT_TRUE(Find("/HUDCanvas/FlyControls").activeSelf());
    EXPECT_EQ(gp().trafficSpawner->parent(), &Find("/FlyBike/FlightCameras"));
    Advance(1.0);

    // The kill target met through the enemies' health shows the won panel.
    Kill(manager().totalEnemy);
    Step(3);
    EXPECT_EQ(manager().enemyKilled, manager().totalEnemy);
    EXPECT_TRUE(manager().levelComplete);
    Advance(3.2);
    Object& won = Find("/HUDCanvas/LevelCompletePanel");
    EXPECT_TRUE(won.activeSelf());
    EXPECT_NEAR(won.transform().localScale().x, 1.f, 1e-3f);
    EXPECT_EQ(won.FindChild("Well")->activeSelf(), c.mission == 10);
    EXPECT_EQ(won.FindChild("Complete")->activeSelf(), c.mission != 10);
    EXPECT_TRUE(problems.empty()) << problems.front();

    ASSERT_TRUE(Press("PT07GamePlay.NextLevel"));
    Step();
    EXPECT_EQ(rt().activeScene().name(), "garage_scene");
}

INSTANTIATE_TEST_SUITE_P(GamePlayScene, GamePlayMissionTest,
                         ::testing::Values(MissionCase{1, 0, false}, MissionCase{2, 4, false},
                                           MissionCase{3, 1, true}, MissionCase{10, 2, false}),
                         [](const auto& info) {
                             return "Mission" + std::to_string(info.param.mission);
                         });

// The tasks as the scene wires them: following the route to the parking spot brings up the
// parking bar, which wins mission 3 once full; mission 6 ends in its finish zone.
TEST_F(GamePlaySceneTest, TheRouteLeadsToTheParkingBarOrTheFinish) {
    for (int mission : {3, 6}) {
        SCOPED_TRACE("mission " + std::to_string(mission));
        Open(mission);
        ASSERT_TRUE(Press("PT07GamePlay.StartLevel"));
        Step(2);
        auto* route = group(mission).FindPath("Route")->GetComponent<CheckpointController>();
        const std::size_t stops = route->CheckpointsList.size();
        for (std::size_t i = 0; i < stops; ++i) {
            Checkpoint* at = route->CurrentCheckpoint.get();
            ASSERT_NE(at, nullptr);
            if (at->gameObject().name() == "Parking") break;
            Teleport(at->transform().position() + Vec3(0, -3, 0));
            Step(6);
        }
        if (mission == 3) {
            auto& bar =
                Get<ParkingBar>("/Missions/Mission3/Route/Parking/ParkingCanvas/ParkingBar");
            EXPECT_TRUE(bar.gameObject().activeInHierarchy());
            Advance(3.5);
            EXPECT_TRUE(bar.once);
            EXPECT_TRUE(manager().levelComplete);
        } else {
            EXPECT_TRUE(manager().levelComplete) << "the finish zone was not reached";
        }
        EXPECT_FALSE(Find("/HUDCanvas/LevelCompletePanel").activeSelf());
        Advance(6.0 + 3.2);
        EXPECT_TRUE(Find("/HUDCanvas/LevelCompletePanel").activeSelf());
        EXPECT_TRUE(problems.empty()) << problems.front();
    }
}

// Losing a form of the player's vehicle fails the mission and counts, pays and wins nothing, one
// kill short of mission 1's target of two.
TEST_F(GamePlaySceneTest, LosingEitherFormCountsNoKill) {
    for (bool flying : {false, true}) {
        SCOPED_TRACE(flying ? "flying form" : "road form");
        Open(1);
        ASSERT_TRUE(Press("PT07GamePlay.StartLevel"));
        Step(2);
        if (flying) {
            ASSERT_TRUE(Press("PT07GamePlay.ChangeMode"));
        }
        Step(2);
        Kill(1);
        Step(2);
        ASSERT_EQ(manager().enemyKilled, 1);
        const int coins = Prefs::GetInt(keys::Coins);
        IHealth* health = FindHealth(*gp().mainPlayer);
        ASSERT_NE(health, nullptr);
        health->ApplyDamage(health->hitPoints(), rt().FindWithTag("Enemy"));
        Step(3);
        EXPECT_EQ(manager().enemyKilled, 1);
        EXPECT_EQ(Prefs::GetInt(keys::Coins), coins);
        EXPECT_TRUE(manager().gameOver);
        EXPECT_FALSE(manager().levelComplete);
        Advance(3.2);
        EXPECT_TRUE(Find("/HUDCanvas/GameOverPanel").activeSelf());
        EXPECT_FALSE(Find("/HUDCanvas/LevelCompletePanel").activeSelf());
    }
}

// Missions 1 and 2: a player who follows the arrow to the route's end keeps the car and the
// running mission, and still wins by the kill target.
TEST_F(GamePlaySceneTest, TheRoutesOfTheFirstTwoMissionsLeaveTheCarToFightOn) {
    for (int mission : {1, 2}) {
        SCOPED_TRACE("mission " + std::to_string(mission));
        Open(mission);
        ASSERT_TRUE(Press("PT07GamePlay.StartLevel"));
        Step(2);
        Object& car = *gp().mainPlayer;
        auto* route = group(mission).FindPath("Route")->GetComponent<CheckpointController>();
        for (std::size_t i = 0; i < route->CheckpointsList.size() && route->CurrentCheckpoint;
             ++i) {
            Teleport(route->CurrentCheckpoint->transform().position() + Vec3(0, -3, 0));
            Step(6);
        }
        Advance(4.0);
        EXPECT_TRUE(car.activeSelf());
        EXPECT_EQ(gp().mainPlayer.get(), &car);
        EXPECT_FALSE(manager().levelComplete);
        EXPECT_FALSE(manager().gameOver);
        Kill(manager().totalEnemy);
        Step(3);
        EXPECT_TRUE(manager().levelComplete);
        EXPECT_TRUE(problems.empty()) << problems.front();
    }
}

TEST_F(GamePlaySceneTest, DrivingIntoTheRiverFailsTheMission) {
    Open(1);
    ASSERT_TRUE(Press("PT07GamePlay.StartLevel"));
    Step(2);
    Teleport({0, 0.1f, 360});
    Step(6);
    EXPECT_TRUE(manager().gameOver);
    Advance(3.2);
    EXPECT_TRUE(Find("/HUDCanvas/GameOverPanel").activeSelf());
    ASSERT_TRUE(Press("PT07GamePlay.GotoMenu"));
    Step();
    EXPECT_EQ(rt().activeScene().name(), "MainMenu");
}

}  // namespace
}  // namespace skyshift
