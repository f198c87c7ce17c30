/*
 * A test derives from MissionScene, calls Build once with a mission number, and then acts through
 * gp and manager(). Build stores the mission and vehicle in Prefs, creates the objects and wires
 * them into the controller's fields, and only then runs a frame, so that the frame finds the scene
 * complete. The remaining helpers read the state back: control visibility, logged analytics
 * events, and the health and body of a vehicle.
 */
#pragma once
// A small gameplay scene built in code: the mission controller with every object it needs, two
// road vehicles, the flying form, a start pose and a mission group per mission (ten unless told).
#include <memory>
#include <string>

#include "combat/DamageManager.h"
#include "gameplay/PT07GamePlay.h"
#include "gameplay/ScaleBtnEffect.h"
#include "platform/audio/AudioSource.h"
#include "platform/kits/Minimap.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderers.h"
#include "platform/services/Services.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progress/Keys.h"
#include "progress/Manager.h"
#include "support/Fixture.h"

namespace skyshift::testing {

class MissionScene : public sky::testing::HeadlessFixture {
public:
    PT07GamePlay* gp = nullptr;
    // Set this before calling Build, which reads it once to create the groups and poses.
    int missionCount = 10;  // mission groups and start poses built (the missions table's count)
    std::shared_ptr<Material> normalSky = std::make_shared<Material>();
    std::shared_ptr<Material> rainSky = std::make_shared<Material>();
    std::shared_ptr<Sprite> flyImg = std::make_shared<Sprite>();
    std::shared_ptr<Sprite> rideImg = std::make_shared<Sprite>();

    // Start pose of mission n: x = 100 n, height n, heading 10 n degrees.
    static Vec3 PosePosition(int n) { return {100.f * n, static_cast<float>(n), 0.f}; }
    static Quat PoseRotation(int n) { return math::Euler({0.f, 10.f * n, 0.f}); }

    // Writes the keys (unless told not to), builds the scene and runs its first frame.
    void Build(int level, int vehicle = 0, bool writeKeys = true) {
        // With writeKeys false, level and vehicle are ignored and the keys keep what the test
        // stored, or stay absent.
        if (writeKeys) {
            Prefs::SetInt(keys::CurrentLevel, level);
            Prefs::SetInt(keys::VehicleNumber, vehicle);
        }
        // Empty scenes, so that a test can leave the mission and have something to load: NextLevel
        // leads to garage_scene and GotoMenu to MainMenu.
        rt().AddSceneText("GamePlay", R"({"objects":[]})");
        rt().AddSceneText("garage_scene", R"({"objects":[]})");
        rt().AddSceneText("MainMenu", R"({"objects":[]})");

        Create("Sky").AddComponent<SceneSettings>().skybox = normalSky;
        Object& controller = Create("GamePlay");
        gp = &controller.AddComponent<PT07GamePlay>();
        gp->mCam = &Create("MCam");
        gp->flyCam = &Create("FlyCam");
        gp->flyCam->SetActive(false);
        // Starts below the road camera object, so a test can see it change parent when the player
        // takes off.
        gp->trafficSpawner = &Create("TrafficSpawner", gp->mCam.get());
        gp->map = &Create("Map");
        gp->map->AddComponent<Minimap>();
        gp->controllesBt = &Create("ControllesBt");
        gp->bikeControlles = &Create("BikeControlles");
        gp->flyUI = &Create("FlyUI");
        gp->switchModeBt = &Create("SwitchBt");
        gp->switchModeBt->AddComponent<Image>();
        auto& pulse = gp->switchModeBt->AddComponent<ScaleBtnEffect>();
        pulse.targetScale = {1.2f, 1.2f, 1.2f};
        // Added switched off, so a pulse found enabled later was turned on after the scene was
        // built.
        pulse.SetEnabled(false);
        // Vehicle numbers count from zero, so Build takes 0 or 1 here.
        for (int i = 0; i < 2; ++i) gp->_bus.push_back(&Vehicle("Bus" + std::to_string(i)));
        gp->flyBike = &Vehicle("FlyBike");
        gp->normalLight = &Create("NormalLight");
        gp->rainLight = &Create("RainLight");
        gp->rainLight->SetActive(false);
        gp->storyPanel = &Panel("StoryPanel");
        gp->pausePanel = &Panel("PausePanel");
        gp->gameOverPanel = &Panel("GameOverPanel");
        gp->timeOverPanel = &Panel("TimeOverPanel");
        gp->levelCompletePanel = &Panel("LevelCompletePanel");
        // These children are told apart by name. They begin as an ordinary win shows them,
        // Complete on and Well off; mission 10 swaps the two.
        Create("Complete", gp->levelCompletePanel.get());
        Create("Well", gp->levelCompletePanel.get()).SetActive(false);
        gp->scoreText = &Create("ScoreText");
        gp->scoreText->SetActive(false);
        // The name comes from the controller's own constant, so the two cannot drift apart.
        Create(PT07GamePlay::kHudCanvas);
        Object& hurdles = Create("Hurdles");
        Object& poses = Create("BikePos");
        // Group and pose of mission n both sit at index n - 1, so they must be created in mission
        // order. Mission 3 gets index 2 and starts at (300, 3, 0), turned 30 degrees.
        for (int n = 1; n <= missionCount; ++n) {
            gp->levelHurdles.push_back(&Create("Mission" + std::to_string(n), &hurdles));
            Object& pose = Create("Pose" + std::to_string(n), &poses);
            pose.transform().SetPosition(PosePosition(n));
            pose.transform().SetRotation(PoseRotation(n));
        }
        gp->rainSky = rainSky;
        gp->totalEnemyText = &Create("TotalEnemyText").AddComponent<Text>();
        gp->killedEnemyText = &Create("KilledEnemyText").AddComponent<Text>();
        gp->flyImg = flyImg;
        gp->rideImg = rideImg;
        gp->healthBar = &Create("HealthBar").AddComponent<Image>();
        Create("TypingSound").AddComponent<AudioSource>();
        Create("TimeAlert").AddComponent<AudioSource>();
        Step();
    }

    // Without gravity a vehicle keeps the height of its start pose while time advances, as the
    // scene has no ground. It starts inactive, so one found active was switched on later.
    Object& Vehicle(const std::string& name) {
        Object& v = Create(name);
        v.SetTag("Player");
        v.AddComponent<Rigidbody>().useGravity = false;
        v.AddComponent<DamageManager>();
        v.SetActive(false);
        return v;
    }
    // Starts both inactive and at zero scale, so a test can check an opened panel by its flag and
    // by its growth to full size.
    Object& Panel(const std::string& name) {
        Object& p = Create(name);
        p.transform().SetLocalScale({0, 0, 0});
        p.SetActive(false);
        return p;
    }

    Manager& manager() { return Manager::Instance(); }
    // This and body() dereference the lookup directly, so pass only objects made by Vehicle, which
    // carry both components.
    DamageManager& health(Object& o) { return *o.GetComponent<DamageManager>(); }
    Rigidbody& body(Object& o) { return *o.GetComponent<Rigidbody>(); }
    int CountEvents(const std::string& event) {
        int n = 0;
        for (auto& e : AnalyticsSink::Of(rt()).events()) n += e.event == event;
        return n;
    }
    // The map and the buttons are hidden by scale and the two control sets by their active flag;
    // either set will do. The scales are compared exactly, so a half-finished change counts as
    // neither shown nor hidden, and ControlsHidden is not simply the opposite.
    bool ControlsShown() {
        return gp->map->transform().localScale() == Vec3(1, 1, 1) &&
               gp->controllesBt->transform().localScale() == Vec3(1, 1, 1) &&
               (gp->bikeControlles->activeSelf() || gp->flyUI->activeSelf());
    }
    bool ControlsHidden() {
        return gp->map->transform().localScale() == Vec3(0, 0, 0) &&
               gp->controllesBt->transform().localScale() == Vec3(0, 0, 0) &&
               !gp->bikeControlles->activeSelf() && !gp->flyUI->activeSelf();
    }
    // Kills counted the way the kill path does it: one more, then the completion check.
    void Kill() {
        // The count rises before the check, so the kill that meets the target is already included.
        ++manager().enemyKilled;
        gp->CheckForLevelComplete();
    }
};

}  // namespace skyshift::testing
