/*
 * Runs one mission from briefing to outcome. Start picks the vehicle and mission from the stored
 * keys and resets the shared Manager flags; StartLevel opens play, and ChangeMode swaps the road
 * and flying forms. Wins and losses go through TryLevelComplete and TryGameOver, which refuse an
 * outcome once the opposite one is set and hold it in held_ during a pause, for Resume to replay.
 * Time running out takes its own direct path through TimeOver.
 */
#include "gameplay/PT07GamePlay.h"

#include <algorithm>
#include <string>

#include "combat/DamageManager.h"
#include "gameplay/ScaleBtnEffect.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/kits/Minimap.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderers.h"
#include "platform/services/Services.h"
#include "platform/store/Prefs.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Operations.h"
#include "progress/Keys.h"
#include "progress/Manager.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(PT07GamePlay);
SKY_OPERATION(PT07GamePlay, StartLevel);
SKY_OPERATION(PT07GamePlay, Replay);
SKY_OPERATION(PT07GamePlay, NextLevel);
SKY_OPERATION(PT07GamePlay, GotoMenu);
SKY_OPERATION(PT07GamePlay, ChangeMode);
SKY_OPERATION(PT07GamePlay, Respawn);
SKY_OPERATION(PT07GamePlay, Pause);
SKY_OPERATION(PT07GamePlay, Resume);

namespace {

// Wins, losses and restarts are all sent through logLevelStarted; the event name tells them apart.
void LogEvent(const char* event, int level) {
    CustomAnalytics::logLevelStarted(event, std::to_string(level));
}

Rigidbody& BodyOf(Object& o) {
    return o.Require<Rigidbody>("the player's vehicle");
}

// Freezes or releases the player's vehicle. A vehicle destroyed in the meantime (killed while
// paused) has nothing left to freeze; that must not stop the pause or resume around it.
void Freeze(const Ref<Object>& player, bool frozen) {
    if (!player) return;
    BodyOf(*player).isKinematic = frozen;
}

// Searches by name at the moment of the call and throws when nothing is found, so callers use the
// result unchecked.
Object& Named(const char* name) {
    Object* o = Runtime::Current().Find(name);
    if (!o) throw MissingReference(std::string("scene object \"") + name + "\"");
    return *o;
}

}  // namespace

// The state() entries are the values this class works out itself from Start onward.
void PT07GamePlay::fields(FieldVisitor& v) {
    v.field("mCam", mCam);
    v.field("flyCam", flyCam);
    v.field("trafficSpawner", trafficSpawner);
    v.field("map", map);
    v.field("controllesBt", controllesBt);
    v.field("bikeControlles", bikeControlles);
    v.field("flyUI", flyUI);
    v.field("switchModeBt", switchModeBt);
    v.state("mainPlayer", mainPlayer);
    v.state("bike", bike);
    v.field("flyBike", flyBike);
    v.field("normalLight", normalLight);
    v.field("rainLight", rainLight);
    v.field("storyPanel", storyPanel);
    v.field("pausePanel", pausePanel);
    v.field("gameOverPanel", gameOverPanel);
    v.field("timeOverPanel", timeOverPanel);
    v.field("levelCompletePanel", levelCompletePanel);
    v.field("scoreText", scoreText);
    v.field("levelHurdles", levelHurdles);
    v.field("rainSky", rainSky);
    v.field("totalEnemyText", totalEnemyText);
    v.field("killedEnemyText", killedEnemyText);
    v.field("flyImg", flyImg);
    v.field("rideImg", rideImg);
    v.field("healthBar", healthBar);
    v.state("currentLevel", currentLevel);
    v.state("taskCounter", taskCounter);
    v.state("levelStarted", levelStarted);
    v.state("playerDamageManager", playerDamageManager);
    v.field("targetExposure", targetExposure);
    v.state("maxHealth", maxHealth);
    v.field("healthAmount", healthAmount);
    v.state("startPoint", startPoint);
    v.state("startrotation", startrotation);
    v.field("fadeScript", fadeScript);
    v.field("_bus", _bus);
    v.state("temp", temp);
    v.state("heldOutcomes", held_);
}

DamageManager& PT07GamePlay::HealthOf(Object& form) const {
    return form.Require<DamageManager>("a form of the player's vehicle");
}

// --- start ---------------------------------------------------------------------------------

void PT07GamePlay::Awake() {
    // CollisionScript and CheckLevelComplete dereference this pointer unchecked, so it must be set
    // before either of them calls the controller.
    gamePlayScript = this;
    IMission::Register(*this);
}

void PT07GamePlay::Start() {
    // A stored vehicle or mission out of range would leave the start unable to finish; this run
    // plays vehicle 0 or mission 1 instead and the stored keys stay as they are.
    int vehicle = Prefs::GetInt(keys::VehicleNumber);
    if (vehicle < 0 || vehicle >= static_cast<int>(_bus.size())) {
        log::Warn("mission start: \"{}\" holds {}, not a vehicle 0 to {}; playing vehicle 0",
                  keys::VehicleNumber, vehicle, static_cast<int>(_bus.size()) - 1);
        vehicle = 0;
    }
    bike = At(_bus, static_cast<std::size_t>(vehicle), "_bus").need("_bus entry");
    bike->SetActive(true);

    // A flag left over from an earlier run would make the Try methods refuse or hold this run's
    // outcome, so all of them are cleared before play.
    Manager& m = Manager::Instance();
    m.gameOver = false;
    m.pause = false;
    m.levelComplete = false;
    m.isFly = false;
    m.enemyKilled = 0;
    held_.clear();

    const Missions& missions = Missions::Current();
    currentLevel = Prefs::GetInt(keys::CurrentLevel);
    if (!missions.find(currentLevel)) {
        log::Warn("mission start: \"{}\" holds {}, not a mission 1 to {}; playing mission 1",
                  keys::CurrentLevel, currentLevel, missions.count());
        currentLevel = 1;
    }
    const MissionData& mission = missions.at(currentLevel);
    // Missions count from 1 and the tables from 0, so mission 3 uses index 2.
    const auto index = static_cast<std::size_t>(currentLevel - 1);

    Time::SetTimeScale(1.f);
    // TimeOver and FailAndCompleteAd leave the audio paused, so a new run has to release it.
    Audio::SetPaused(false);

    taskCounter = 0;
    levelStarted = false;
    storyPanel->SetActive(true);

    // Every group stays hidden during the briefing; StartLevel activates the current mission's
    // group alone.
    for (auto& group : levelHurdles) group.need("levelHurdles entry")->SetActive(false);
    HideControlles();

    // Both forms get the mission's hit points now, since ChangeMode sets none when it switches
    // between them.
    const int hp = At(healthAmount, index, "healthAmount");
    HealthOf(*bike).HP = hp;
    HealthOf(*flyBike).HP = hp;

    killedEnemyText->text = "0";

    mainPlayer = bike;
    playerDamageManager = &HealthOf(*bike);
    // Must follow the HP assignment above; the bar then starts full, as HP and maxHealth are
    // equal.
    maxHealth = static_cast<float>(playerDamageManager->HP);

    switchModeBt->Require<Image>("switchModeBt").sprite = flyImg;

    // The mission's start pose, also where Respawn returns the vehicle.
    Transform& pose = Named("BikePos").transform().GetChild(currentLevel - 1);
    mainPlayer->transform().SetPosition(pose.position());
    mainPlayer->transform().SetRotation(pose.rotation());
    startPoint = pose.position();
    startrotation = pose.rotation();

    m.totalEnemy = mission.killTarget;
    // The effect lasts until the first ChangeMode, which disables it.
    if (mission.pulseSwitch) switchModeBt->Require<ScaleBtnEffect>("switchModeBt").SetEnabled(true);
    if (mission.rain) {
        normalLight->SetActive(false);
        rainLight->SetActive(true);
        SceneSettings* settings = RenderSettings::current();
        if (!settings) throw MissingReference("the scene's SceneSettings (for the rain sky)");
        settings->skybox = rainSky;
        StartRoutine(Lightning(), "Lightning");
    }

    totalEnemyText->text = std::to_string(m.totalEnemy);

    // The minimap has its own player reference, so ChangeMode has to set it again after every
    // switch.
    map->Require<Minimap>("map").player = mainPlayer;
}

// Repeats a 5.2 s cycle: targetExposure for 0.2 s, then an exposure of 1 for 5 s. The sky material
// is looked up at each change instead of being held across a wait.
Routine PT07GamePlay::Lightning() {
    auto sky = [] {
        Material* m = RenderSettings::skybox();
        if (!m) throw MissingReference("the scene's sky material");
        return m;
    };
    while (true) {
        sky()->SetFloat("_Exposure", targetExposure);
        co_await WaitForSeconds{0.2f};
        sky()->SetFloat("_Exposure", 1.f);
        co_await WaitForSeconds{5.f};
    }
}

void PT07GamePlay::Update() {
    // A destroyed form has no hit points left: an empty bar. A table entry of 0 hit points must
    // not draw a bar of NaN.
    const float hp = playerDamageManager ? static_cast<float>(playerDamageManager->HP) : 0.f;
    // maxHealth is set once in Start and serves both forms: 30 HP of 120 fills a quarter of the
    // bar.
    healthBar->SetFillAmount(maxHealth > 0.f ? hp / maxHealth : 0.f);
}

// --- mission flow --------------------------------------------------------------------------

void PT07GamePlay::StartLevel() {
    Named("TypingSound").Require<AudioSource>("the briefing's typing sound").Stop();
    storyPanel->SetActive(false);
    ShowControlles();
    levelStarted = true;
    // Start left all groups inactive, so the mission's own objects first become active here, after
    // the briefing closes.
    At(levelHurdles, static_cast<std::size_t>(currentLevel - 1), "levelHurdles")->SetActive(true);
}

// The map and controllesBt are shown and hidden by scale, so they stay active while hidden; the
// two control sets are switched with SetActive, and isFly decides which one comes back.
void PT07GamePlay::ShowControlles() {
    map->transform().SetLocalScale({1, 1, 1});
    controllesBt->transform().SetLocalScale({1, 1, 1});
    if (Manager::Instance().isFly) {
        flyUI->SetActive(true);
        bikeControlles->SetActive(false);
    } else {
        bikeControlles->SetActive(true);
        flyUI->SetActive(false);
    }
    // Showing the controls also releases the audio, so this must not run once an outcome has muted
    // it; Resume checks MissionRunning first for that reason.
    Audio::SetPaused(false);
}

void PT07GamePlay::HideControlles() {
    map->transform().SetLocalScale({0, 0, 0});
    controllesBt->transform().SetLocalScale({0, 0, 0});
    bikeControlles->SetActive(false);
    flyUI->SetActive(false);
}

// Each call adds a popup and temp refers to the newest. The local position is set after parenting,
// because it is relative to the canvas.
void PT07GamePlay::InstScore() {
    Object& canvas = Named(kHudCanvas);
    temp = &runtime().Instantiate(*scoreText);
    temp->SetParent(&canvas, false);
    // Where the popup's own layout places it (under the kill counter).
    temp->transform().SetLocalPosition(scoreText->transform().localPosition());
    temp->SetActive(true);
}

void PT07GamePlay::ShowKills(int kills) {
    killedEnemyText->text = std::to_string(kills);
}

// The match is exact: with a target of 5, the fifth kill wins. Setting levelComplete before the
// call means that a win held by a pause already turns away a later loss.
void PT07GamePlay::CheckForLevelComplete() {
    Manager& m = Manager::Instance();
    if (m.totalEnemy != m.enemyKilled) return;
    m.levelComplete = true;
    LevelComplete();
}

// Keeps outcomes in order of arrival, each at most once. On replay, the first to take effect sets
// its flag and thereby blocks the other.
void PT07GamePlay::Hold(Outcome o) {
    if (std::find(held_.begin(), held_.end(), o) == held_.end()) held_.push_back(o);
}

// The audio is muted by the tween's completion, not at the outcome itself: a 2 s delay plus the 1
// s growth puts it about 3 s later.
void PT07GamePlay::PopIn(Object& panel, float delay) {
    panel.SetActive(true);
    Tween::Scale(panel, {1, 1, 1}, 1.f)
        .Delay(delay)
        .SetEase(Ease::OutBack)
        .OnComplete(
            *this, [this] { FailAndCompleteAd(); }, "FailAndCompleteAd");
}

void PT07GamePlay::LevelComplete() {
    TryLevelComplete();
}

// Returns true only if the win took effect, and false if it was refused or held. It does not test
// levelComplete, because CheckForLevelComplete and CollisionScript set that flag before they call.
bool PT07GamePlay::TryLevelComplete() {
    Manager& m = Manager::Instance();
    if (m.gameOver) return false;
    if (m.pause) {
        Hold(Outcome::LevelComplete);
        return false;
    }
    m.levelComplete = true;
    HideControlles();
    LogEvent("GamePlay_Success", currentLevel);
    // The last mission shows the panel's "Well" child in place of "Complete".
    if (Missions::Current().at(currentLevel).last) {
        Object* complete = levelCompletePanel->FindChild("Complete");
        Object* well = levelCompletePanel->FindChild("Well");
        if (!complete) throw MissingReference("child \"Complete\" of levelCompletePanel");
        if (!well) throw MissingReference("child \"Well\" of levelCompletePanel");
        complete->SetActive(false);
        well->SetActive(true);
    }
    PopIn(*levelCompletePanel, 2.f);
    const int open = Prefs::GetInt(keys::LevelLock);
    // Only winning the highest open mission unlocks another. With 10 missions and LevelLock at 4,
    // winning mission 4 stores 5, winning mission 2 changes nothing, and a lock of 10 stays at 10.
    if (currentLevel == open && open <= Missions::Current().count() - 1)
        Prefs::SetInt(keys::LevelLock, open + 1);
    return true;
}

void PT07GamePlay::GameOver() {
    TryGameOver();
}

// Mirrors TryLevelComplete. A finish zone sets levelComplete six seconds before its win is carried
// out, so a loss during that time is refused here.
bool PT07GamePlay::TryGameOver() {
    Manager& m = Manager::Instance();
    if (m.levelComplete) return false;
    if (m.pause) {
        Hold(Outcome::GameOver);
        return false;
    }
    LogEvent("GamePlay_Fail", currentLevel);
    m.gameOver = true;
    HideControlles();
    PopIn(*gameOverPanel, 2.f);
    return true;
}

// Takes effect at once: it neither consults the pause flag nor uses held_, so the caller must make
// sure that the mission is still running. The vehicle is frozen and the audio muted before the
// panel grows.
void PT07GamePlay::TimeOver() {
    Manager::Instance().gameOver = true;
    HideControlles();
    Named("TimeAlert").Require<AudioSource>("the countdown's alarm").Stop();
    Freeze(mainPlayer, true);
    Audio::SetPaused(true);
    PopIn(*timeOverPanel, 0.f);
}

// Runs when an outcome panel has finished growing.
void PT07GamePlay::FailAndCompleteAd() {
    Audio::SetPaused(true);
}

// CurrentLevel is left as stored, so the reloaded scene starts the same mission.
void PT07GamePlay::Replay() {
    LogEvent("GamePlay_Restart", currentLevel);
    Time::SetTimeScale(1.f);
    runtime().LoadScene("GamePlay");
}

void PT07GamePlay::NextLevel() {
    Time::SetTimeScale(1.f);
    LogEvent("GamePlay_Next", currentLevel);
    const int level = Prefs::GetInt(keys::CurrentLevel);
    // Advances the stored mission and stops at the last: of 10 missions, 9 becomes 10 and 10
    // stays. The garage scene loads either way.
    if (level <= Missions::Current().count() - 1) Prefs::SetInt(keys::CurrentLevel, level + 1);
    runtime().LoadScene("garage_scene");
}

void PT07GamePlay::GotoMenu() {
    LogEvent("GamePlay_Home", currentLevel);
    Time::SetTimeScale(1.f);
    runtime().LoadScene("MainMenu");
}

// --- road and flying forms -----------------------------------------------------------------

void PT07GamePlay::ChangeMode() {
    Tween::Cancel(*switchModeBt);
    switchModeBt->Require<ScaleBtnEffect>("switchModeBt").SetEnabled(false);
    // Cancelling a tween midway can leave the button at an in-between size, so its scale is put
    // back to 1.
    switchModeBt->transform().SetLocalScale({1, 1, 1});

    Image* image = &switchModeBt->Require<Image>("switchModeBt");
    Manager& m = Manager::Instance();
    // Keeps the spawner at the origin of the camera rig in use, without any rotation of its own.
    auto anchorSpawnerTo = [this](Object& rig) {
        trafficSpawner->SetParent(&rig, false);
        trafficSpawner->transform().SetLocalPosition({0, 0, 0});
        trafficSpawner->transform().SetLocalRotation(Quat{1, 0, 0, 0});
    };
    if (m.isFly) {
        m.isFly = false;
        flyUI->SetActive(false);
        bikeControlles->SetActive(true);
        flyCam->SetActive(false);
        mCam->SetActive(true);
        anchorSpawnerTo(*mCam);
        // The pose is copied while the road form is still inactive, so it appears already in
        // place.
        bike->transform().SetPosition(flyBike->transform().position());
        bike->transform().SetRotation(flyBike->transform().rotation());
        flyBike->SetActive(false);
        bike->SetActive(true);
        mainPlayer = bike;
        // The sprite stands for the other mode: flyImg while on the road, rideImg while flying.
        image->sprite = flyImg;
    } else {
        m.isFly = true;
        flyUI->SetActive(true);
        bikeControlles->SetActive(false);
        flyCam->SetActive(true);
        mCam->SetActive(false);
        anchorSpawnerTo(*flyCam);
        Vec3 at = bike->transform().position();
        // A height of 4 becomes 10 and 9 becomes 15, while a vehicle at 10 or above keeps its
        // height.
        if (at.y < 10.f) at.y += 6.f;  // take off clear of the road
        flyBike->transform().SetPosition(at);
        flyBike->transform().SetRotation(bike->transform().rotation());
        flyBike->SetActive(true);
        bike->SetActive(false);
        mainPlayer = flyBike;
        image->sprite = rideImg;
    }
    // Update reads the bar from this reference, so without the change it would go on showing the
    // form left behind.
    playerDamageManager = &HealthOf(*mainPlayer);
    map->Require<Minimap>("map").player = mainPlayer;
}

// Returns whichever form is in play to the mission's start pose, leaving its hit points and the
// kill count alone. The body is kinematic during the move, so forces do not act on it meanwhile.
void PT07GamePlay::Respawn() {
    Rigidbody& body = BodyOf(*mainPlayer);
    body.isKinematic = true;
    mainPlayer->transform().SetPosition(startPoint);
    mainPlayer->transform().SetRotation(startrotation);
    body.isKinematic = false;
}

// --- pause ---------------------------------------------------------------------------------

void PT07GamePlay::Pause() {
    Manager& m = Manager::Instance();
    if (m.gameOver || m.levelComplete) return;
    LogEvent("GamePlay_Pause", currentLevel);
    m.pause = true;
    // A resume's pending hide must not take this pause's panel away.
    CancelInvoke(falsePausePanelCall_);
    // Zero means that no hide is pending.
    falsePausePanelCall_ = 0;
    HideControlles();
    Freeze(mainPlayer, true);
    Audio::SetPaused(true);
    pausePanel->SetActive(true);
    Tween::Scale(*pausePanel, {1, 1, 1}, 1.f)
        .SetEase(Ease::OutBack)
        .OnComplete(
            *this, [this] { PauseAd(); }, "PauseAd");
}

// Called once the pause panel has grown to full size.
void PT07GamePlay::PauseAd() {}

void PT07GamePlay::Resume() {
    // Must come before the held outcomes are replayed, or the Try methods would just hold them
    // again.
    Manager::Instance().pause = false;
    Freeze(mainPlayer, false);
    Audio::SetPaused(false);
    // What the pause held back happens now; when it ends the mission, its panel replaces the
    // controls that the shrink would bring back.
    const std::vector<Outcome> held = std::move(held_);
    held_.clear();
    bool ended = false;
    // The call stands to the left of "|| ended" so that every held outcome is tried; the other way
    // round, the first success would skip the rest.
    for (Outcome o : held)
        ended = (o == Outcome::LevelComplete ? TryLevelComplete() : TryGameOver()) || ended;
    auto shrink = Tween::Scale(*pausePanel, {0, 0, 0}, 1.f).SetEase(Ease::InBack);
    // An outcome may still land during the shrink; its panel keeps the controls away.
    if (!ended)
        shrink.OnComplete(
            *this,
            [this] {
                if (MissionRunning()) ShowControlles();
            },
            "ShowControlles");
    // The panel shrinks for 1 s and is switched off at 1.1 s, after the tween has ended. The id is
    // kept so that a new Pause can cancel the call, and it is zeroed once the call has run.
    falsePausePanelCall_ = Invoke(
        1.1f,
        [this] {
            falsePausePanelCall_ = 0;
            FalsePausePanel();
        },
        "FalsePausePanel");
}

bool PT07GamePlay::MissionRunning() {
    const Manager& m = Manager::Instance();
    return !m.levelComplete && !m.gameOver;  // the time-over state is a gameOver too
}

void PT07GamePlay::FalsePausePanel() {
    pausePanel->SetActive(false);
}

}  // namespace skyshift
