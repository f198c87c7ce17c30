/*
 * Covers pausing and resuming a mission, and switching between the road form and the flying form.
 * Pause freezes the player and the sound while the world runs on, and Resume first shrinks the
 * panel, then returns the controls and then hides the panel. A win or loss that arrives during a
 * pause is held by the controller and run by Resume. ChangeMode hands place, camera, controls,
 * health display and map over to the other form. Many checks sit just before or after a delay, so
 * changed timings in the controller need changed waits here.
 */
#include <gtest/gtest.h>

#include <string>

#include "gameplay/MissionScene.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Operations.h"

namespace skyshift {
namespace {

class PauseTest : public ::testing::Test, public testing::MissionScene {
protected:
    // Mission 2 is past its briefing when each test begins. Its kill target is 5 and its hit
    // points are 1800, which the tests below rely on.
    void SetUp() override {
        Build(2);
        gp->StartLevel();
    }
};

TEST_F(PauseTest, PauseFreezesOnlyThePlayerAndPopsThePanelIn) {
    gp->Pause();
    EXPECT_TRUE(manager().pause);
    EXPECT_EQ(CountEvents("GamePlay_Pause"), 1);
    EXPECT_EQ(AnalyticsSink::Of(rt()).events().back().screen, "2");
    EXPECT_TRUE(ControlsHidden());
    EXPECT_TRUE(body(*gp->mainPlayer).isKinematic);
    EXPECT_TRUE(Audio::paused());
    EXPECT_EQ(Time::timeScale(), 1.f);  // a soft pause: the world runs on
    EXPECT_TRUE(gp->pausePanel->activeSelf());
    // The pop-in takes one second and has no delay in front, so 1.1 s shows the panel at full
    // size.
    Advance(1.1);
    EXPECT_NEAR(gp->pausePanel->transform().localScale().x, 1.f, 1e-4f);
    // Pausing again logs again and restarts the pop-in.
    const int before = CountEvents("GamePlay_Pause");
    gp->Pause();
    EXPECT_EQ(CountEvents("GamePlay_Pause"), before + 1);
    // The panel had already finished growing, so a running tween can only come from the second
    // call.
    EXPECT_TRUE(Tween::IsTweening(*gp->pausePanel));
}

TEST_F(PauseTest, ResumeShrinksThePanelThenShowsControlsAndHidesThePanel) {
    gp->Pause();
    Advance(1.1);
    gp->Resume();
    EXPECT_FALSE(manager().pause);
    EXPECT_FALSE(body(*gp->mainPlayer).isKinematic);
    EXPECT_FALSE(Audio::paused());
    EXPECT_TRUE(ControlsHidden());
    // The shrink lasts one second. At 0.9 s the controls are still away, at 1.05 s they are back
    // while the panel is active at zero size, and at 1.15 s the panel is switched off.
    Advance(0.9);
    EXPECT_TRUE(ControlsHidden());
    Advance(0.15);  // 1.05 s: the shrink has ended and brought the controls back
    EXPECT_TRUE(ControlsShown());
    EXPECT_NEAR(gp->pausePanel->transform().localScale().x, 0.f, 1e-4f);
    EXPECT_TRUE(gp->pausePanel->activeSelf());
    Advance(0.1);  // 1.15 s
    EXPECT_FALSE(gp->pausePanel->activeSelf());
}

// The controls are back at 1.0 s, the panel goes at 1.1 s: a pause in between keeps its panel.
TEST_F(PauseTest, APauseJustAfterTheControlsReturnKeepsItsPanelAndCanBeResumed) {
    gp->Pause();
    Advance(1.1);
    gp->Resume();
    Advance(1.05);
    ASSERT_TRUE(ControlsShown());
    // This falls between the return of the controls and the hiding of the panel, while the first
    // Resume still has its hiding step due.
    gp->Pause();
    // Long enough for that leftover hiding step to have come due. The new pause must have outlived
    // it, or the player would be paused with no panel to resume from.
    Advance(1.1);
    EXPECT_TRUE(manager().pause);
    EXPECT_TRUE(gp->pausePanel->activeSelf());
    EXPECT_NEAR(gp->pausePanel->transform().localScale().x, 1.f, 1e-4f);
    gp->Resume();
    Advance(1.05);
    EXPECT_TRUE(ControlsShown());
    Advance(0.1);
    EXPECT_FALSE(gp->pausePanel->activeSelf());
}

// An outcome during the 1-second shrink keeps its panel: the controls, the map and the sound
// stay away.
TEST_F(PauseTest, AnOutcomeDuringTheResumeShrinkKeepsTheControlsHidden) {
    const char* outcomes[] = {"won", "failed", "time over"};
    for (const std::string outcome : outcomes) {
        SCOPED_TRACE(outcome);
        // Each outcome gets its own scene, because an ended mission would refuse or change the
        // next one.
        testing::MissionScene s;
        s.Build(2);
        s.gp->StartLevel();
        s.gp->Pause();
        s.Advance(1.1);
        s.gp->Resume();
        // Half of the shrink is done, so the return of the controls is still ahead when the
        // mission ends.
        s.Advance(0.5);
        Object* panel = nullptr;
        if (outcome == "won") {
            for (int i = 0; i < 5; ++i) s.Kill();
            panel = s.gp->levelCompletePanel.get();
        } else if (outcome == "failed") {
            s.gp->GameOver();
            panel = s.gp->gameOverPanel.get();
        } else {
            s.gp->TimeOver();
            panel = s.gp->timeOverPanel.get();
        }
        // Now 1.1 s after Resume, past the moment at which the controls would have come back.
        s.Advance(0.6);
        EXPECT_TRUE(s.ControlsHidden());
        EXPECT_TRUE(panel->activeSelf());
        // Time-over pauses the sound at once. The won and failed panels do so only after about
        // three seconds, so for them it is checked after the longer wait below.
        if (outcome == "time over") {
            EXPECT_TRUE(Audio::paused());
        }
        s.Advance(3.0);
        EXPECT_TRUE(s.ControlsHidden());
        EXPECT_TRUE(Audio::paused());
    }
}

TEST_F(PauseTest, PauseIsRefusedOnceTheMissionHasEnded) {
    // The flags are set directly, one at a time, so each is shown to block Pause without the other
    // and without the effects of a real outcome.
    manager().gameOver = true;
    gp->Pause();
    manager().gameOver = false;
    manager().levelComplete = true;
    gp->Pause();
    EXPECT_FALSE(manager().pause);
    EXPECT_FALSE(gp->pausePanel->activeSelf());
    EXPECT_EQ(CountEvents("GamePlay_Pause"), 0);
}

TEST(PauseDuringBriefing, ResumeShowsTheControlsWhileTheBriefingIsStillUp) {
    testing::MissionScene s;
    s.Build(1);
    // StartLevel has not been called, so this pauses under the story panel. Resuming brings the
    // controls back but does not start the mission.
    s.gp->Pause();
    EXPECT_TRUE(s.body(*s.gp->mainPlayer).isKinematic);
    s.gp->Resume();
    s.Advance(1.05);
    EXPECT_TRUE(s.ControlsShown());
    EXPECT_TRUE(s.gp->storyPanel->activeSelf());
    EXPECT_FALSE(s.gp->levelStarted);
}

// Outcomes that only the pause held back are run by Resume.
TEST_F(PauseTest, KillTargetReachedWhilePausedShowsTheWonPanelOnResume) {
    gp->Pause();
    for (int i = 0; i < 5; ++i) Kill();  // target 5
    // The win is marked at the fifth kill even during the pause; only the panel and the event wait
    // for Resume.
    EXPECT_TRUE(manager().levelComplete);
    EXPECT_FALSE(gp->levelCompletePanel->activeSelf());
    EXPECT_EQ(CountEvents("GamePlay_Success"), 0);
    gp->Resume();
    EXPECT_TRUE(gp->levelCompletePanel->activeSelf());
    EXPECT_EQ(CountEvents("GamePlay_Success"), 1);
    EXPECT_EQ(Prefs::GetInt(keys::LevelLock), 0);  // LevelLock 0 is not mission 2: unchanged
    // Past the end of the shrink, when a plain resume would have shown the controls again.
    Advance(1.5);
    EXPECT_TRUE(ControlsHidden());  // the won panel replaces the controls
    Advance(2.0);
    EXPECT_TRUE(Audio::paused());
    EXPECT_TRUE(gp->heldOutcomes().empty());
}

TEST_F(PauseTest, PlayerDestroyedWhilePausedShowsTheFailedPanelOnResume) {
    gp->Pause();
    // Far above the 1800 hit points of mission 2, so one hit destroys the vehicle.
    health(*gp->mainPlayer).ApplyDamage(5000, nullptr);
    Step();  // the vehicle is gone
    EXPECT_FALSE(gp->mainPlayer);
    EXPECT_FALSE(gp->gameOverPanel->activeSelf());
    EXPECT_FALSE(manager().gameOver);
    // The player object no longer exists here, so Resume has to work without a body to unfreeze.
    gp->Resume();
    EXPECT_TRUE(manager().gameOver);
    EXPECT_TRUE(gp->gameOverPanel->activeSelf());
    EXPECT_EQ(CountEvents("GamePlay_Fail"), 1);
    Advance(1.5);
    EXPECT_TRUE(ControlsHidden());
    // Resuming again runs nothing twice.
    gp->Resume();
    // The held loss is used up by the first Resume, so the count stays at one.
    EXPECT_EQ(CountEvents("GamePlay_Fail"), 1);
}

TEST_F(PauseTest, BothOutcomesHeldInOnePauseEndInOnePanel) {
    gp->Pause();
    health(*gp->mainPlayer).ApplyDamage(5000, nullptr);  // destroyed first
    for (int i = 0; i < 5; ++i) Kill();                  // then a shot already in flight completes
    // Both outcomes are waiting at this point. The loss came first, but the win flag set by the
    // fifth kill makes GameOver refuse, so only the win runs.
    gp->Resume();
    // The completion check had already marked the win, which the Parts let beat a death.
    EXPECT_EQ(CountEvents("GamePlay_Fail"), 0);
    EXPECT_EQ(CountEvents("GamePlay_Success"), 1);
    EXPECT_TRUE(gp->levelCompletePanel->activeSelf());
    EXPECT_FALSE(gp->gameOverPanel->activeSelf());
}

TEST_F(PauseTest, OutcomesRefusedForOtherReasonsStayRefused) {
    gp->LevelComplete();
    gp->GameOver();  // refused: already won
    Advance(3.5);
    // Only outcomes refused because of a pause are kept. This loss was refused because of the win,
    // so there is nothing to run.
    gp->Resume();  // Resume has no guard; it brings nothing back
    EXPECT_FALSE(gp->gameOverPanel->activeSelf());
    EXPECT_EQ(CountEvents("GamePlay_Fail"), 0);
}

TEST(MissionButtons, EveryButtonOperationIsBoundByName) {
    // Buttons reach the controller through names such as "PT07GamePlay.Pause". Renaming a method
    // without its binding would leave such a lookup empty.
    for (const char* op : {"StartLevel", "Replay", "NextLevel", "GotoMenu", "ChangeMode", "Respawn",
                           "Pause", "Resume"})
        EXPECT_NE(Operations::Instance().Find(std::string("PT07GamePlay.") + op), nullptr) << op;
}

// Has no common setup, because the tests need different missions and some start before the
// briefing ends.
class FormsTest : public ::testing::Test, public testing::MissionScene {};

TEST_F(FormsTest, TakeOffRaisesALowRoadFormBySixAndLandingKeepsThePlace) {
    struct Case {
        float roadHeight, flyHeight;
    };
    // The limit is a height of 10. Below it the flying form starts 6 higher, so 3 becomes 9 and
    // 9.9 becomes 15.9; from 10 upwards the height is kept.
    for (const Case& c : {Case{3.f, 9.f}, Case{9.9f, 15.9f}, Case{10.f, 10.f}, Case{25.f, 25.f}}) {
        SCOPED_TRACE(c.roadHeight);
        testing::MissionScene s;
        s.Build(1);
        Object& road = *s.gp->bike;
        Object& fly = *s.gp->flyBike;
        road.transform().SetPosition({40, c.roadHeight, -7});
        road.transform().SetRotation(math::Euler({0, 75, 0}));
        s.gp->ChangeMode();
        EXPECT_TRUE(s.manager().isFly);
        EXPECT_NEAR(glm::distance(fly.transform().position(), Vec3(40, c.flyHeight, -7)), 0.f,
                    1e-4f);
        EXPECT_NEAR(glm::dot(fly.transform().rotation(), math::Euler({0, 75, 0})), 1.f, 1e-5f);
        EXPECT_TRUE(fly.activeSelf());
        EXPECT_FALSE(road.activeSelf());
        EXPECT_EQ(s.gp->mainPlayer.get(), &fly);
        EXPECT_TRUE(s.gp->flyCam->activeSelf());
        EXPECT_FALSE(s.gp->mCam->activeSelf());
        EXPECT_TRUE(s.gp->flyUI->activeSelf());
        EXPECT_FALSE(s.gp->bikeControlles->activeSelf());
        // The traffic spawner moves under the active camera with a local position of zero, so it
        // follows whichever form is played.
        EXPECT_EQ(s.gp->trafficSpawner->parent(), s.gp->flyCam.get());
        EXPECT_EQ(s.gp->trafficSpawner->transform().localPosition(), Vec3(0, 0, 0));
        EXPECT_EQ(s.gp->switchModeBt->GetComponent<Image>()->sprite, s.rideImg);
        EXPECT_EQ(s.gp->playerDamageManager.get(), &s.health(fly));
        EXPECT_EQ(s.gp->map->GetComponent<Minimap>()->player.get(), &fly);

        // A new place in the air shows that landing copies the flying form's position unchanged:
        // the road form appears at height 44 and is not set down.
        fly.transform().SetPosition({-5, 44, 12});
        s.gp->ChangeMode();
        EXPECT_FALSE(s.manager().isFly);
        EXPECT_NEAR(glm::distance(road.transform().position(), Vec3(-5, 44, 12)), 0.f, 1e-4f);
        EXPECT_TRUE(road.activeSelf());
        EXPECT_FALSE(fly.activeSelf());
        EXPECT_EQ(s.gp->mainPlayer.get(), &road);
        EXPECT_TRUE(s.gp->mCam->activeSelf());
        EXPECT_EQ(s.gp->trafficSpawner->parent(), s.gp->mCam.get());
        EXPECT_EQ(s.gp->switchModeBt->GetComponent<Image>()->sprite, s.flyImg);
        EXPECT_EQ(s.gp->map->GetComponent<Minimap>()->player.get(), &road);
    }
}

TEST_F(FormsTest, EachFormKeepsItsOwnHitPoints) {
    // Mission 1 gives each form 900 hit points. The road form drops to 600 and the flying form to
    // 800, and neither loss carries over.
    Build(1);
    Step();
    health(*gp->bike).ApplyDamage(300, nullptr);
    gp->ChangeMode();
    Step();
    EXPECT_EQ(health(*gp->flyBike).HP, 900);
    EXPECT_FLOAT_EQ(gp->healthBar->fillAmount(), 1.f);  // a fresh form shows a full bar
    health(*gp->flyBike).ApplyDamage(100, nullptr);
    gp->ChangeMode();
    Step();
    EXPECT_EQ(health(*gp->bike).HP, 600);
    // Back on the road the bar shows that form's own remainder, 600 of 900, and not the flying
    // form's 800.
    EXPECT_FLOAT_EQ(gp->healthBar->fillAmount(), 600.f / 900.f);
    EXPECT_EQ(health(*gp->flyBike).HP, 800);
}

TEST_F(FormsTest, FirstSwitchStopsTheMissionTwoPulseForGood) {
    Build(2);
    // A short wait lets the pulse move the button away from its normal size; otherwise the reset
    // below would prove nothing.
    Advance(0.3);
    ASSERT_NE(gp->switchModeBt->transform().localScale(), Vec3(1, 1, 1));
    gp->ChangeMode();
    EXPECT_FALSE(gp->switchModeBt->GetComponent<ScaleBtnEffect>()->enabled());
    EXPECT_EQ(gp->switchModeBt->transform().localScale(), Vec3(1, 1, 1));
    // Back on the road, a further second shows that the pulse does not start again.
    gp->ChangeMode();
    Advance(1.0);
    EXPECT_EQ(gp->switchModeBt->transform().localScale(), Vec3(1, 1, 1));
}

TEST_F(FormsTest, SwitchingWhilePausedOrAfterTheEndStillShowsTheNewControlSet) {
    Build(1);
    gp->StartLevel();
    gp->Pause();
    // ChangeMode tests neither the pause nor the end of the mission, so the forms and their
    // control sets swap in both states.
    gp->ChangeMode();
    EXPECT_TRUE(gp->flyUI->activeSelf());
    EXPECT_TRUE(gp->flyBike->activeSelf());
    gp->Resume();
    gp->GameOver();
    gp->ChangeMode();
    EXPECT_TRUE(gp->bikeControlles->activeSelf());
    EXPECT_TRUE(gp->bike->activeSelf());
}

TEST_F(FormsTest, RespawnReturnsTheCurrentFormToTheMissionsStartPose) {
    Build(7);
    // Moves the vehicle off its start, so the flying form takes over a wrong place from it.
    // Respawn must then use the pose recorded at mission start and not the road form's last
    // position.
    gp->mainPlayer->transform().SetPosition({1, 2, 3});
    gp->ChangeMode();
    gp->Respawn();
    Object& fly = *gp->flyBike;
    EXPECT_NEAR(glm::distance(fly.transform().position(), PosePosition(7)), 0.f, 1e-4f);
    EXPECT_NEAR(glm::dot(fly.transform().rotation(), PoseRotation(7)), 1.f, 1e-5f);
    // The respawned form must be free to move, so its body may not stay frozen.
    EXPECT_FALSE(body(fly).isKinematic);
}

}  // namespace
}  // namespace skyshift
