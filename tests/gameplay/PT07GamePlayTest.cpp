/*
 * Drives the mission controller through a whole mission: start, briefing, kills, win, loss,
 * time-over and leaving the scene. MissionScene builds the scene from a mission and a vehicle
 * number, and the tests then call the controller's methods directly and advance time by hand.
 * Results are read from the controller's objects, the shared manager flags, the stored Prefs keys
 * and the recorded analytics events. Build comes before any use of gp, and effects that happen in
 * a frame or after a delay need Step or Advance before they can be seen.
 */
#include <gtest/gtest.h>

#include <string>

#include "gameplay/MissionScene.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/tween/Tween.h"

namespace skyshift {
namespace {

using testing::MissionScene;

// Joins the test framework with the scene builder for tests that need one scene. Table-driven
// tests declare a MissionScene inside their loop instead, so each case starts with its own.
class MissionTest : public ::testing::Test, public MissionScene {};

TEST_F(MissionTest, StartSetsUpTheChosenVehicleAtTheMissionsStartPose) {
    // Leftovers of an earlier mission and scene.
    manager().gameOver = manager().pause = manager().levelComplete = manager().isFly = true;
    // Deliberately nonzero, so the zero expected after Build proves that the start resets the
    // count.
    manager().enemyKilled = 7;
    // Time scale and the sound pause are global and outlive a scene. A mission that kept them
    // would start frozen and silent.
    Time::SetTimeScale(0.f);
    Audio::SetPaused(true);
    Build(4, 1);

    Object& bus = *gp->_bus[1];
    EXPECT_EQ(gp->bike.get(), &bus);
    EXPECT_EQ(gp->mainPlayer.get(), &bus);
    EXPECT_TRUE(bus.activeSelf());
    EXPECT_FALSE(gp->_bus[0]->activeSelf());
    EXPECT_FALSE(manager().gameOver || manager().pause || manager().levelComplete ||
                 manager().isFly);
    EXPECT_EQ(manager().enemyKilled, 0);
    EXPECT_EQ(manager().totalEnemy, 7);
    EXPECT_EQ(gp->currentLevel, 4);
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_FALSE(Audio::paused());
    EXPECT_EQ(gp->taskCounter, 0);
    EXPECT_FALSE(gp->levelStarted);
    EXPECT_TRUE(gp->storyPanel->activeSelf());
    // Every mission's group stays closed while the briefing is up; StartLevel opens the chosen
    // one.
    for (auto& group : gp->levelHurdles) EXPECT_FALSE(group->activeSelf());
    EXPECT_TRUE(ControlsHidden());
    EXPECT_EQ(health(bus).HP, 1500);
    EXPECT_EQ(health(*gp->flyBike).HP, 1500);
    EXPECT_EQ(health(bus).HPmax, 1500);  // started after the controller wrote it
    EXPECT_EQ(gp->playerDamageManager.get(), &health(bus));
    EXPECT_FLOAT_EQ(gp->maxHealth, 1500.f);
    EXPECT_EQ(gp->killedEnemyText->text, "0");
    EXPECT_EQ(gp->totalEnemyText->text, "7");
    EXPECT_EQ(gp->switchModeBt->GetComponent<Image>()->sprite, flyImg);
    EXPECT_EQ(gp->map->GetComponent<Minimap>()->player.get(), &bus);
    // Start pose of mission 4, also recorded as the respawn pose.
    EXPECT_NEAR(glm::distance(bus.transform().position(), PosePosition(4)), 0.f, 1e-4f);
    // The dot product of two unit quaternions is 1 when they hold the same rotation. The opposite
    // sign would also describe that rotation but fail here, so the pose must be taken over as it
    // is.
    EXPECT_NEAR(glm::dot(bus.transform().rotation(), PoseRotation(4)), 1.f, 1e-5f);
    EXPECT_NEAR(glm::distance(gp->startPoint, PosePosition(4)), 0.f, 1e-4f);
    EXPECT_NEAR(glm::dot(gp->startrotation, PoseRotation(4)), 1.f, 1e-5f);
    // Normal weather, no pulse.
    EXPECT_TRUE(gp->normalLight->activeSelf());
    EXPECT_FALSE(gp->rainLight->activeSelf());
    EXPECT_EQ(RenderSettings::skybox(), normalSky.get());
    EXPECT_FALSE(gp->switchModeBt->GetComponent<ScaleBtnEffect>()->enabled());
    EXPECT_EQ(PT07GamePlay::gamePlayScript.get(), gp);
}

TEST(MissionTable, KillTargetHitPointsWeatherAndPulsePerMission) {
    // Both lists are indexed by mission number minus one: mission 4 reads kills[3], which is 7,
    // and hp[3], which is 1500.
    const int kills[] = {2, 5, 6, 7, 8, 10, 10, 12, 12, 12};
    const int hp[] = {900, 1800, 1500, 1500, 1500, 1800, 1800, 2000, 2000, 2000};
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("mission " + std::to_string(n));
        MissionScene s;
        s.Build(n);
        EXPECT_EQ(s.manager().totalEnemy, kills[n - 1]);
        // The road form and the flying form both start with the mission's full hit points; they do
        // not share one pool.
        EXPECT_EQ(s.health(*s.gp->bike).HP, hp[n - 1]);
        EXPECT_EQ(s.health(*s.gp->flyBike).HP, hp[n - 1]);
        const bool rain = n == 3 || n == 9;
        EXPECT_EQ(s.gp->rainLight->activeSelf(), rain);
        EXPECT_EQ(s.gp->normalLight->activeSelf(), !rain);
        EXPECT_EQ(RenderSettings::skybox(), rain ? s.rainSky.get() : s.normalSky.get());
        // The pulse is checked twice, as an enabled component and as a running tween, because
        // either could be left on without the other.
        EXPECT_EQ(s.gp->switchModeBt->GetComponent<ScaleBtnEffect>()->enabled(), n == 2);
        EXPECT_EQ(Tween::IsTweening(*s.gp->switchModeBt), n == 2);
    }
}

TEST_F(MissionTest, LightningFlashesForAFifthOfASecondEveryFiveAndAFifth) {
    // Mission 9 is one of the two rain missions, so the rain sky is the one in use. One cycle is
    // 0.2 s of flash at exposure 1.4 and 5 s at 1.0, which puts the flashes at 0, 5.2 and 10.4 s.
    Build(9);
    // Sampled mid-frame-aligned: the flash starts at the start step.
    auto exposure = [&] { return rainSky->GetFloat("_Exposure"); };
    EXPECT_FLOAT_EQ(exposure(), 1.4f);
    Advance(0.1);
    EXPECT_FLOAT_EQ(exposure(), 1.4f);
    Advance(0.2);  // 0.3 s
    EXPECT_FLOAT_EQ(exposure(), 1.0f);
    Advance(4.8);  // 5.1 s
    EXPECT_FLOAT_EQ(exposure(), 1.0f);
    Advance(0.2);  // 5.3 s: the second flash began at 5.2 s
    EXPECT_FLOAT_EQ(exposure(), 1.4f);
    Advance(0.2);  // 5.5 s
    EXPECT_FLOAT_EQ(exposure(), 1.0f);
    // 10.5 s lies inside the third flash, which lasts from 10.4 to 10.6 s. A cycle that drifted by
    // more than about a tenth of a second would miss it.
    Advance(5.0);  // 10.5 s: the third flash at 10.4 s
    EXPECT_FLOAT_EQ(exposure(), 1.4f);
}

TEST(MissionStartMend, StoredMissionOrVehicleOutOfRangePlaysMissionOneOrVehicleZero) {
    struct Case {
        int level, vehicle, playedLevel, playedVehicle;
        const char* logged;
    };
    // The two keys are mended separately. A stored mission 0 with vehicle 1 plays mission 1 but
    // keeps vehicle 1, and mission 5 with vehicle 2 keeps the mission and falls back to vehicle 0.
    for (const Case& c : {Case{0, 1, 1, 1, "\"CurrentLevel\" holds 0"},
                          Case{11, 0, 1, 0, "\"CurrentLevel\" holds 11"},
                          Case{-3, 0, 1, 0, "\"CurrentLevel\" holds -3"},
                          Case{5, 2, 5, 0, "\"VehicleNumber\" holds 2"},
                          Case{5, -1, 5, 0, "\"VehicleNumber\" holds -1"}}) {
        SCOPED_TRACE(c.logged);
        log::Capture capture;
        MissionScene s;
        s.Build(c.level, c.vehicle);
        EXPECT_EQ(s.gp->currentLevel, c.playedLevel);
        EXPECT_EQ(s.gp->bike.get(), s.gp->_bus[static_cast<std::size_t>(c.playedVehicle)].get());
        // The target follows the mission that is played, not the stored one: 2 for mission 1 and 8
        // for mission 5.
        EXPECT_EQ(s.manager().totalEnemy, c.playedLevel == 1 ? 2 : 8);
        EXPECT_EQ(capture.Count(c.logged), 1);
        EXPECT_EQ(capture.Count("stopped"), 0);  // the start ran to its end
        // The stored keys are left for whoever wrote them.
        EXPECT_EQ(Prefs::GetInt(keys::CurrentLevel), c.level);
        EXPECT_EQ(Prefs::GetInt(keys::VehicleNumber), c.vehicle);
    }
}

TEST_F(MissionTest, StartLevelEndsTheBriefingAndOpensTheMissionsGroup) {
    Build(6);
    auto& typing = *Find("/TypingSound").GetComponent<AudioSource>();
    // The typing sound is started by hand so that StartLevel has something to stop.
    typing.Play();
    gp->StartLevel();
    EXPECT_FALSE(typing.isPlaying());
    EXPECT_FALSE(gp->storyPanel->activeSelf());
    EXPECT_TRUE(ControlsShown());
    EXPECT_TRUE(gp->bikeControlles->activeSelf());
    EXPECT_FALSE(gp->flyUI->activeSelf());
    EXPECT_TRUE(gp->levelStarted);
    // Only the group at index 5 opens for mission 6; the other nine stay closed.
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(gp->levelHurdles[n - 1]->activeSelf(), n == 6);
}

TEST_F(MissionTest, HealthBarFollowsThePlayersHitPointsAgainstTheRoadFormsStart) {
    Build(1);
    EXPECT_FLOAT_EQ(gp->healthBar->fillAmount(), 1.f);
    // Mission 1 gives 900 hit points, so 450 damage leaves half a bar.
    health(*gp->bike).ApplyDamage(450, nullptr);
    // The bar is refreshed by the frame update and not by the damage call, so a step is needed
    // before reading it.
    Step();
    EXPECT_FLOAT_EQ(gp->healthBar->fillAmount(), 0.5f);
    health(*gp->bike).HP = -200;  // overkill shows an empty bar
    Step();
    EXPECT_FLOAT_EQ(gp->healthBar->fillAmount(), 0.f);
}

TEST_F(MissionTest, ScorePopupIsClonedUnderTheDrivingDisplay) {
    Build(1);
    gp->InstScore();
    gp->InstScore();
    // The controller's temp refers to the latest popup, so after two calls this is the second
    // clone and not the template.
    Object& popup = *gp->temp;
    EXPECT_NE(&popup, gp->scoreText.get());
    EXPECT_EQ(popup.parent(), &Find(std::string("/") + PT07GamePlay::kHudCanvas));
    // The clone must sit at the parent's origin, whatever place the template had.
    EXPECT_EQ(popup.transform().localPosition(), Vec3(0, 0, 0));
    EXPECT_TRUE(popup.activeSelf());
    EXPECT_EQ(popup.parent()->childCount(), 2);  // popups are never removed
}

TEST_F(MissionTest, KillTargetCompletesOnlyAtTheKillThatEqualsIt) {
    Build(1);  // target 2
    Kill();
    EXPECT_FALSE(manager().levelComplete);
    EXPECT_FALSE(gp->levelCompletePanel->activeSelf());
    Kill();
    EXPECT_TRUE(manager().levelComplete);
    EXPECT_TRUE(gp->levelCompletePanel->activeSelf());
    Kill();  // above the target: no second completion
    // Completion tests for equality. The third kill makes the count 3 against a target of 2, so no
    // second event is logged.
    EXPECT_EQ(CountEvents("GamePlay_Success"), 1);
}

TEST_F(MissionTest, WonPanelPopsInAfterTwoSecondsThenSoundPauses) {
    Build(1);
    gp->StartLevel();
    gp->LevelComplete();
    EXPECT_TRUE(manager().levelComplete);
    EXPECT_TRUE(ControlsHidden());
    ASSERT_EQ(CountEvents("GamePlay_Success"), 1);
    // The event's screen field carries the mission number as text.
    EXPECT_EQ(AnalyticsSink::Of(rt()).events().back().screen, "1");
    EXPECT_TRUE(gp->levelCompletePanel->activeSelf());
    EXPECT_TRUE(Find("/LevelCompletePanel/Complete").activeSelf());
    EXPECT_FALSE(Find("/LevelCompletePanel/Well").activeSelf());
    // The panel stays at scale zero for two seconds and then grows for about one. 1.9 s is just
    // before the growth starts, and 3.1 s in total is just after it ends, when the sound is paused
    // as well.
    Advance(1.9);
    EXPECT_EQ(gp->levelCompletePanel->transform().localScale(), Vec3(0, 0, 0));
    EXPECT_FALSE(Audio::paused());
    Advance(1.2);  // 3.1 s: grown and completed
    EXPECT_NEAR(gp->levelCompletePanel->transform().localScale().x, 1.f, 1e-4f);
    EXPECT_TRUE(Audio::paused());
}

TEST(MissionWin, LevelLockRisesOnlyFromTheHighestOpenMissionAndNeverPastTen) {
    struct Case {
        int level, lockBefore, lockAfter;
    };
    // Winning raises the lock only when it equals the mission played. Mission 3 with lock 5 is a
    // replay and changes nothing, mission 5 with lock 5 gives 6, and mission 10 stays at 10
    // because nothing follows it.
    for (const Case& c :
         {Case{3, 5, 5}, Case{5, 5, 6}, Case{1, 1, 2}, Case{9, 9, 10}, Case{10, 10, 10}}) {
        SCOPED_TRACE("mission " + std::to_string(c.level) + " with LevelLock " +
                     std::to_string(c.lockBefore));
        MissionScene s;
        // The lock is stored before Build, so the scene starts with the progress the case
        // describes.
        Prefs::SetInt(keys::LevelLock, c.lockBefore);
        s.Build(c.level);
        s.gp->LevelComplete();
        EXPECT_EQ(Prefs::GetInt(keys::LevelLock), c.lockAfter);
        // LevelComplete does not refuse a second call, which is why two events are counted. The
        // lock still holds: after mission 5 raised it to 6, it no longer equals the mission
        // played.
        s.gp->LevelComplete();  // a second completion repeats its effects, the lock rises at most
                                // once
        EXPECT_EQ(Prefs::GetInt(keys::LevelLock), c.lockAfter);
        EXPECT_EQ(s.CountEvents("GamePlay_Success"), 2);
    }
}

TEST_F(MissionTest, MissionTenShowsWellInsteadOfComplete) {
    Build(10);
    gp->LevelComplete();
    EXPECT_FALSE(Find("/LevelCompletePanel/Complete").activeSelf());
    EXPECT_TRUE(Find("/LevelCompletePanel/Well").activeSelf());
}

TEST_F(MissionTest, OutcomesGuardEachOther) {
    Build(2);
    // Lost first: a later win is refused.
    gp->GameOver();
    EXPECT_TRUE(manager().gameOver);
    EXPECT_TRUE(gp->gameOverPanel->activeSelf());
    EXPECT_EQ(CountEvents("GamePlay_Fail"), 1);
    // The gameOver flag set by the loss is what turns this win away, so neither the panel nor the
    // event may appear.
    gp->LevelComplete();
    EXPECT_FALSE(gp->levelCompletePanel->activeSelf());
    EXPECT_EQ(CountEvents("GamePlay_Success"), 0);
    // GameOver does not test gameOver itself: a caller may set it first.
    gp->GameOver();
    EXPECT_EQ(CountEvents("GamePlay_Fail"), 2);
    EXPECT_TRUE(gp->heldOutcomes().empty());  // refusals not caused by a pause are forgotten

    // The reverse order needs its own mission, because the first one is already marked as lost.
    MissionScene won;
    won.Build(2);
    won.gp->LevelComplete();
    won.gp->GameOver();  // destroyed after the win
    EXPECT_FALSE(won.manager().gameOver);
    EXPECT_FALSE(won.gp->gameOverPanel->activeSelf());
    EXPECT_EQ(won.CountEvents("GamePlay_Fail"), 0);
}

TEST_F(MissionTest, FailedPanelPopsInAfterTwoSeconds) {
    Build(3);
    gp->StartLevel();
    gp->GameOver();
    EXPECT_TRUE(ControlsHidden());
    // The failed panel keeps the same timing as the won panel: still at zero after 1.9 s, full
    // size and silent after 3.1 s.
    Advance(1.9);
    EXPECT_EQ(gp->gameOverPanel->transform().localScale(), Vec3(0, 0, 0));
    Advance(1.2);
    EXPECT_NEAR(gp->gameOverPanel->transform().localScale().x, 1.f, 1e-4f);
    EXPECT_TRUE(Audio::paused());
}

TEST_F(MissionTest, TimeOverFreezesTheVehicleAndPausesSoundAtOnceWithoutAGuard) {
    Build(5);
    gp->StartLevel();
    gp->LevelComplete();  // no guard: even a won mission times out
    auto& alarm = *Find("/TimeAlert").GetComponent<AudioSource>();
    // The countdown alarm is set playing first, so the check below shows that TimeOver stops it.
    alarm.Play();
    gp->TimeOver();
    EXPECT_TRUE(manager().gameOver);
    EXPECT_TRUE(ControlsHidden());
    EXPECT_FALSE(alarm.isPlaying());
    // A kinematic body is no longer moved by forces, so the vehicle stays where the time ran out.
    EXPECT_TRUE(body(*gp->mainPlayer).isKinematic);
    EXPECT_TRUE(Audio::paused());
    EXPECT_TRUE(gp->timeOverPanel->activeSelf());
    EXPECT_EQ(CountEvents("GamePlay_Fail"), 0);  // no event for a time-over
    Advance(1.1);                                // no delay
    EXPECT_NEAR(gp->timeOverPanel->transform().localScale().x, 1.f, 1e-4f);
}

TEST(MissionEnd, EndPanelButtonsLeaveTheScene) {
    struct Case {
        const char* op;
        int levelBefore, levelAfter;
        const char* event;
        const char* scene;
    };
    // NextLevel stores the following mission, 4 to 5, but stays at 10 because there is no eleventh
    // in this table. Replay and GotoMenu leave the stored mission alone.
    for (const Case& c : {Case{"NextLevel", 4, 5, "GamePlay_Next", "garage_scene"},
                          Case{"NextLevel", 10, 10, "GamePlay_Next", "garage_scene"},
                          Case{"Replay", 4, 4, "GamePlay_Restart", "GamePlay"},
                          Case{"GotoMenu", 4, 4, "GamePlay_Home", "MainMenu"}}) {
        SCOPED_TRACE(std::string(c.op) + " from mission " + std::to_string(c.levelBefore));
        MissionScene s;
        s.Build(c.levelBefore);
        // Half speed stands for a changed time scale; each way out has to put it back to 1 before
        // the next scene runs.
        Time::SetTimeScale(0.5f);
        const std::string op = c.op;
        if (op == "NextLevel")
            s.gp->NextLevel();
        else if (op == "Replay")
            s.gp->Replay();
        else
            s.gp->GotoMenu();
        EXPECT_EQ(Time::timeScale(), 1.f);
        ASSERT_EQ(s.CountEvents(c.event), 1);
        // The event names the mission that was played. NextLevel from mission 4 logs "4" although
        // the stored key already holds 5.
        EXPECT_EQ(AnalyticsSink::Of(s.rt()).events().back().screen, std::to_string(c.levelBefore));
        EXPECT_EQ(Prefs::GetInt(keys::CurrentLevel), c.levelAfter);
        // The scene change is checked after a step, while the key and the event are already in
        // place when the button call returns.
        s.Step();
        EXPECT_EQ(s.rt().activeScene().name(), c.scene);
    }
}

TEST_F(MissionTest, ManagerFlagsSurviveLeavingTheGameplayScene) {
    Build(1);
    gp->LevelComplete();
    gp->NextLevel();
    Step();
    ASSERT_EQ(rt().activeScene().name(), "garage_scene");
    // The manager outlives the gameplay scene, so its flags stay set in the garage. Clearing them
    // is the work of the next mission start, not of leaving.
    EXPECT_TRUE(manager().levelComplete);
    EXPECT_EQ(manager().totalEnemy, 2);
    EXPECT_EQ(PT07GamePlay::gamePlayScript.get(), nullptr);  // its scene is gone
}

// A table of eleven missions: the controller plays the eleventh from its entry alone (target, hit
// points, weather, briefing, last), and the tenth is an ordinary mission that opens it.
TEST(ElevenMissions, TheEleventhPlaysFromItsTableEntry) {
    // Missions 1 to 10 get 2 kills, 1000 hit points and normal weather. Mission 11 gets 3 kills,
    // 2500 hit points, rain and the last flag, so each value read below shows which entry was
    // used.
    std::string table = R"({"missions":[)";
    for (int n = 1; n <= 11; ++n) {
        table += std::string(n > 1 ? "," : "") + R"({"killTarget":)" +
                 std::to_string(n == 11 ? 3 : 2) + R"(,"hitPoints":)" +
                 std::to_string(n == 11 ? 2500 : 1000) + R"(,"weather":")" +
                 (n == 11 ? "rain" : "normal") +
                 R"(","countdown":100,"tasks":["route","finish","water"],)" +
                 R"("briefing":"Mission )" + std::to_string(n) + R"(: kill {killTarget}","last":)" +
                 (n == 11 ? "true" : "false") + "}";
    }
    table += "]}";
    // The order matters: the table and the mission count must be in place before Build makes the
    // scene from them. The lock is set to the mission played, since a win opens the next mission
    // only from there. A failed ASSERT leaves just this lambda, not the test.
    auto build = [&](MissionScene& s, int level) {
        std::string err;
        ASSERT_TRUE(Missions::LoadText(s.rt(), table, &err)) << err;
        s.missionCount = 11;
        Prefs::SetInt(keys::LevelLock, level);
        s.Build(level);
    };
    {
        MissionScene s;
        build(s, 11);
        EXPECT_EQ(s.gp->currentLevel, 11);
        EXPECT_EQ(s.manager().totalEnemy, 3);
        EXPECT_EQ(s.gp->totalEnemyText->text, "3");
        EXPECT_EQ(s.health(*s.gp->bike).HP, 2500);
        EXPECT_EQ(s.health(*s.gp->flyBike).HP, 2500);
        EXPECT_TRUE(s.gp->rainLight->activeSelf());
        EXPECT_NEAR(
            glm::distance(s.gp->bike->transform().position(), MissionScene::PosePosition(11)), 0.f,
            1e-4f);
        s.gp->StartLevel();
        // Groups are stored from index 0, so mission 11's group is at index 10.
        EXPECT_TRUE(s.gp->levelHurdles[10]->activeSelf());
        // Three kills reach the target from the table, and the last one completes the mission
        // without a direct call to LevelComplete.
        for (int k = 0; k < 3; ++k) s.Kill();
        EXPECT_EQ(s.CountEvents("GamePlay_Success"), 1);
        EXPECT_TRUE(s.Find("/LevelCompletePanel/Well").activeSelf()) << "the last mission";
        EXPECT_FALSE(s.Find("/LevelCompletePanel/Complete").activeSelf());
        EXPECT_EQ(Prefs::GetInt(keys::LevelLock), 11) << "nothing past the last";
        // Already on the last mission, NextLevel must leave the stored number at 11 and not write
        // 12.
        s.gp->NextLevel();
        EXPECT_EQ(Prefs::GetInt(keys::CurrentLevel), 11);
    }
    {
        MissionScene s;
        build(s, 10);
        // Mission 10 uses the ordinary target of 2. The win raises the lock from 10 to 11, since
        // this table has a mission after it.
        for (int k = 0; k < 2; ++k) s.Kill();
        EXPECT_TRUE(s.Find("/LevelCompletePanel/Complete").activeSelf())
            << "mission 10 is not the last here";
        EXPECT_FALSE(s.Find("/LevelCompletePanel/Well").activeSelf());
        EXPECT_EQ(Prefs::GetInt(keys::LevelLock), 11) << "winning mission 10 opens mission 11";
        s.gp->NextLevel();
        EXPECT_EQ(Prefs::GetInt(keys::CurrentLevel), 11);
    }
}

}  // namespace
}  // namespace skyshift
