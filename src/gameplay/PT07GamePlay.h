#pragma once
// The controller of the gameplay scene, where every mission is played: it places the chosen
// vehicle at the mission's start pose, sets the kill target, hit points and weather of the
// mission (from the missions table, progress/Missions.h), shows the briefing, then decides the
// outcome (won, failed, out of time) and shows its end panel. The other gameplay pieces reach it
// through gamePlayScript, the combat code through IMission. It also switches the vehicle between
// its road and flying forms and runs the soft pause.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/render/Assets.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progress/Mission.h"
#include "progress/Missions.h"
#include "ui_effects/FadeInOut.h"

namespace skyshift {
using namespace sky;

class DamageManager;

class PT07GamePlay : public Component, public IMission {
    SKY_COMPONENT(PT07GamePlay)
public:
    // The canvas of the driving display, under which score popups are placed.
    static constexpr const char* kHudCanvas = "HUDCanvas";

    // The controller of the running gameplay scene; overwritten by the next one, never cleared.
    static inline Ref<PT07GamePlay> gamePlayScript;

    Ref<Object> mCam;
    Ref<Object> flyCam;
    Ref<Object> trafficSpawner;
    Ref<Object> map;
    Ref<Object> controllesBt;
    Ref<Object> bikeControlles;
    Ref<Object> flyUI;
    Ref<Object> switchModeBt;
    Ref<Object> mainPlayer;  // code: the form the player drives
    Ref<Object> bike;        // code: the chosen entry of _bus
    Ref<Object> flyBike;
    Ref<Object> normalLight;
    Ref<Object> rainLight;
    Ref<Object> storyPanel;
    Ref<Object> pausePanel;
    Ref<Object> gameOverPanel;
    Ref<Object> timeOverPanel;
    Ref<Object> levelCompletePanel;
    Ref<Object> scoreText;
    std::vector<Ref<Object>> levelHurdles;  // index = mission number - 1
    std::shared_ptr<Material> rainSky;
    Ref<Text> totalEnemyText;
    Ref<Text> killedEnemyText;
    std::shared_ptr<Sprite> flyImg;
    std::shared_ptr<Sprite> rideImg;
    Ref<Image> healthBar;
    int currentLevel = 0;
    int taskCounter = 0;
    bool levelStarted = false;
    Ref<DamageManager> playerDamageManager;
    float targetExposure = 1.4f;
    float maxHealth = 0.f;
    // Hit points of both forms per mission; defaults from the missions table.
    std::vector<int> healthAmount = Missions::HitPoints();
    Vec3 startPoint{0, 0, 0};
    Quat startrotation{1, 0, 0, 0};
    Ref<FadeInOut> fadeScript;
    std::vector<Ref<Object>> _bus;  // index = "VehicleNumber"
    Ref<Object> temp;               // code: the score popup cloned last

    void fields(FieldVisitor& v) override;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Mission flow.
    void StartLevel();
    void ShowControlles();
    void HideControlles();
    void InstScore() override;
    void CheckForLevelComplete() override;
    void LevelComplete() override;
    void GameOver() override;
    void TimeOver();
    void FailAndCompleteAd();
    void Replay();
    void NextLevel();
    void GotoMenu();

    // What the combat code reaches through IMission besides the operations above.
    void ShowKills(int kills) override;
    Object* PlayerVehicle() const override { return mainPlayer.get(); }

    // Road and flying forms.
    void ChangeMode();
    void Respawn();

    // Pause.
    void Pause();
    void PauseAd();
    void Resume();
    void FalsePausePanel();

    // Outcomes refused only because the mission was paused, in the order they came; Resume
    // runs them.
    enum class Outcome : int { LevelComplete = 1, GameOver = 2 };
    const std::vector<Outcome>& heldOutcomes() const { return held_; }

private:
    Routine Lightning();
    void Hold(Outcome o);
    bool TryLevelComplete();
    bool TryGameOver();
    void PopIn(Object& panel, float delay);
    DamageManager& HealthOf(Object& form) const;

    // Neither won nor lost (nor out of time) yet.
    static bool MissionRunning();

    std::vector<Outcome> held_;
    InvokeId falsePausePanelCall_ = 0;  // the resume's pending FalsePausePanel, 0: none
};

}  // namespace skyshift
