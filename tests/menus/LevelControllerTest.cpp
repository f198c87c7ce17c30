/*
 * Checks the level selection screen, from the locks and strip page it opens with to the loading of
 * GamePlay, and the loading dots on their own. Scenes are built as JSON text. Open stores the
 * preferences, loads the scene and runs one step, in that order, so that the controller starts
 * with the stored values. Presses go through UISystem by handler name, and the results are read
 * from the preferences, the analytics events, the scene objects and the active scene.
 */
#include <gtest/gtest.h>

#include <string>

#include "menus/LevelController.h"
#include "menus/SpinWheel.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"
#include "platform/services/Services.h"
#include "platform/store/Prefs.h"
#include "platform/ui/UISystem.h"
#include "progress/Keys.h"
#include "progress/Missions.h"
#include "support/Fixture.h"

namespace skyshift {

// Sits on the loading panel: what "CurrentLevel" holds at the moment the panel shows.
class LoadingPanelProbe : public Component {
    SKY_COMPONENT(LoadingPanelProbe)
public:
    // No level has this number, so it also shows when the panel was never enabled.
    int levelWhenShown = -1;
    // Runs at the moment the panel is switched on. Reading the preference after the press could
    // not tell whether it was stored before or after the panel appeared.
    void OnEnable() override { levelWhenShown = Prefs::GetInt(keys::CurrentLevel); }
};
// Lets the scene text name the probe as a component type.
SKY_REGISTER_COMPONENT(LoadingPanelProbe);

namespace {

// Ten level buttons with their locks, a strip with two pages, the loading panel.
std::string LevelScene() {
    // All four lists grow in one loop, so button n, lock n and their references keep the same
    // position. The comma goes in front from the second entry on, which keeps the JSON valid.
    std::string buttons, locks, btnRefs, lockRefs;
    for (int n = 1; n <= 10; ++n) {
        const std::string s = std::to_string(n);
        // Buttons start at scale 0.9 so that a test can see which one was taken: an accepted press
        // brings it to 1.
        buttons +=
            std::string(n > 1 ? "," : "") + R"({"name":"L)" + s +
            R"(","scale":[0.9,0.9,0.9],"components":[)" +
            R"({"type":"RectTransform"},{"type":"Button","onClick":[{"op":"LevelController.OnClick","arg":)" +
            s + "}]}]}";
        locks += std::string(n > 1 ? "," : "") + R"({"name":"Lock)" + s + R"("})";
        btnRefs += std::string(n > 1 ? "," : "") + "\"/Canvas/Content/L" + s + "\"";
        lockRefs += std::string(n > 1 ? "," : "") + "\"/Canvas/Locks/Lock" + s + "\"";
    }
    // The strip starts at x 300, which is neither page's place, so a correct position proves that
    // the controller moved it. The loading panel starts switched off, so showing it triggers the
    // probe.
    return R"({"objects":[
      {"name":"Controller","components":[{"type":"LevelController",
        "levelBtns":[)" +
           btnRefs + R"(],"locks":[)" + lockRefs + R"(],
        "loading":"/Canvas/Loading","content":"/Canvas/Content",
        "pos":[[0,0],[-1600,0]]}]},
      {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
        {"name":"Content","position":[300,0,0],"components":[{"type":"RectTransform"}],"children":[)" +
           buttons + R"(]},
        {"name":"Locks","children":[)" +
           locks + R"(]},
        {"name":"Back","components":[{"type":"RectTransform"},{"type":"Button","onClick":[{"op":"LevelController.GotoMenu"}]}]},
        {"name":"Spin","components":[{"type":"RectTransform"},{"type":"Button","onClick":[{"op":"LevelController.GotoSpinWheel"}]}]},
        {"name":"Loading","active":false,"components":[{"type":"LoadingPanelProbe"}],"children":[
          {"name":"Bar","components":[{"type":"RectTransform"}]}]}]}]})";
}

class LevelControllerTest : public sky::testing::Headless {
protected:
    void SetUp() override {
        // The screen's three ways out need scenes to load; empty ones are enough, as just their
        // names are checked.
        rt().AddSceneText("GamePlay", R"({"objects":[]})");
        rt().AddSceneText("garage_scene", R"({"objects":[]})");
        rt().AddSceneText("SpinWheel", R"({"objects":[]})");
    }
    // Zero leaves that key unwritten, which is how a test stands for a first launch.
    void Open(int levelLock, int currentLevel) {
        if (levelLock) Prefs::SetInt(keys::LevelLock, levelLock);
        if (currentLevel) Prefs::SetInt(keys::CurrentLevel, currentLevel);
        LoadJson(LevelScene(), "LevelSelection");
        // The bar's Image is added here: the loader reads an Image's own "type" field from the
        // component's "type" key, so an Image cannot be written in scene data yet.
        auto& bar = Find("/Canvas/Loading/Bar").AddComponent<Image>();
        bar.SetFillAmount(0.f);
        // Handed over before the step, so the controller has its bar from that first frame on.
        Get<LevelController>("/Controller").inner = &bar;
        Step();
    }
    // Which locks are still shown, as "1" / "0" per level.
    std::string LocksShown() {
        // Reads from level 1 on the left to level 10 on the right: "0111111111" means that level 1
        // alone is open.
        std::string s;
        for (int n = 1; n <= 10; ++n)
            s += Find("/Canvas/Locks/Lock" + std::to_string(n)).activeSelf() ? '1' : '0';
        return s;
    }
    float StripX() { return Find("/Canvas/Content").transform().localPosition().x; }
    // True means that the press reached a handler, not that the level was accepted; pressing a
    // closed level returns true as well.
    bool Press(int n) { return UISystem::Of(rt()).Press("LevelController.OnClick", n); }
    int Events() { return static_cast<int>(AnalyticsSink::Of(rt()).events().size()); }
};

TEST_F(LevelControllerTest, FirstLaunchOpensLevelOneOnTheFirstPage) {
    Time::SetTimeScale(0.f);
    Audio::SetPaused(true);
    Open(0, 0);
    EXPECT_EQ(Prefs::GetInt(keys::LevelLock), 1);
    EXPECT_EQ(Prefs::GetInt(keys::CurrentLevel), 1);
    EXPECT_EQ(LocksShown(), "0111111111");
    EXPECT_FLOAT_EQ(StripX(), 0.f);
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_FALSE(Audio::paused());
}

TEST_F(LevelControllerTest, OpenLevelsAndStripPage) {
    struct Case {
        int levelLock, currentLevel;
        const char* locks;
        float stripX;
    };
    // Five levels share a page, so the page is (level - 1) / 5 in whole numbers: level 5 gives 0,
    // level 6 gives 1, and each page is 1600 further left. The last row shows that the page
    // follows the current level, not the highest open one.
    for (const Case& c : {Case{5, 5, "0000011111", 0.f}, Case{6, 6, "0000001111", -1600.f},
                          Case{10, 10, "0000000000", -1600.f}, Case{10, 2, "0000000000", 0.f}}) {
        SCOPED_TRACE("LevelLock " + std::to_string(c.levelLock) + ", CurrentLevel " +
                     std::to_string(c.currentLevel));
        Open(c.levelLock, c.currentLevel);
        EXPECT_EQ(LocksShown(), c.locks);
        EXPECT_FLOAT_EQ(StripX(), c.stripX);
    }
    // With all ten open, the last level plays.
    EXPECT_TRUE(Press(10));
    EXPECT_EQ(Prefs::GetInt(keys::CurrentLevel), 10);
}

TEST_F(LevelControllerTest, TheStripsPagesComeFromTheNumberOfMissions) {
    // Eleven missions: a third page for level 11; a stored level past the last shows the last page.
    std::string table = R"({"missions":[)";
    // The eleventh mission alone is marked as the last one.
    for (int n = 1; n <= 11; ++n)
        table += std::string(n > 1 ? "," : "") +
                 R"({"killTarget":1,"hitPoints":1,"weather":"normal","countdown":1,)" +
                 R"("tasks":[],"briefing":"b","last":)" + (n == 11 ? "true" : "false") + "}";
    std::string err;
    // Stops the test if the table is refused, since the pages below depend on eleven missions.
    ASSERT_TRUE(Missions::LoadText(rt(), table + "]}", &err)) << err;
    // The page numbers work out as 9 / 5 = 1, 10 / 5 = 2 and 13 / 5 = 2.
    for (const auto& [level, x] :
         {std::pair{10, -1600.f}, std::pair{11, -3200.f}, std::pair{14, -3200.f}}) {
        SCOPED_TRACE("CurrentLevel " + std::to_string(level));
        Prefs::SetInt(keys::CurrentLevel, level);
        std::string scene = LevelScene();
        // The 17 is the length of the text being replaced. Both must match the pos list in
        // LevelScene exactly: if the search finds nothing, replace throws.
        scene.replace(scene.find("[[0,0],[-1600,0]]"), 17, "[[0,0],[-1600,0],[-3200,0]]");
        LoadJson(scene, "LevelSelection");
        Step();
        EXPECT_FLOAT_EQ(StripX(), x);
    }
}

TEST_F(LevelControllerTest, DamagedLevelLockOpensEveryLockAndStillPlacesTheStrip) {
    log::Capture capture;
    // Twelve is more than the ten levels. The capture is made first because the message is logged
    // while the screen opens.
    Open(12, 7);
    EXPECT_EQ(LocksShown(), "0000000000");
    EXPECT_FLOAT_EQ(StripX(), -1600.f);
    EXPECT_EQ(capture.Count("LevelLock 12"), 1);
    EXPECT_EQ(Prefs::GetInt(keys::LevelLock), 12);  // the stored value is left as it is
}

TEST_F(LevelControllerTest, AClosedLevelDoesNothingAtAll) {
    Open(3, 2);
    // Counted beforehand, so the check is that this press logs nothing.
    const int before = Events();
    EXPECT_TRUE(Press(4));
    EXPECT_EQ(Events(), before);
    EXPECT_EQ(Prefs::GetInt(keys::CurrentLevel), 2);
    EXPECT_FALSE(Find("/Canvas/Loading").activeSelf());
    // No delayed call is waiting, so the refused press has not begun to load GamePlay.
    EXPECT_EQ(rt().pendingInvokes(), 0);
    EXPECT_FLOAT_EQ(Find("/Canvas/Content/L4").transform().localScale().x, 0.9f);
    // And the screen still takes an open level afterwards.
    EXPECT_TRUE(Press(3));
    EXPECT_EQ(Prefs::GetInt(keys::CurrentLevel), 3);
}

TEST_F(LevelControllerTest, OnlyTheFirstOfTwoQuickPressesCounts) {
    Open(5, 1);
    Press(2);
    // Puts the second press in a later frame, so the first choice has to be remembered from frame
    // to frame.
    Step();
    Press(3);
    EXPECT_EQ(Prefs::GetInt(keys::CurrentLevel), 2);
    const auto& ev = AnalyticsSink::Of(rt()).events();
    // Stops here on a wrong count, because reading the first entry of an empty list would be
    // invalid.
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].event, "Level");
    EXPECT_EQ(ev[0].screen, "2");
    // One waiting call means that the second press did not schedule another load.
    EXPECT_EQ(rt().pendingInvokes(), 1);
    EXPECT_FLOAT_EQ(Find("/Canvas/Content/L2").transform().localScale().x, 1.f);
    EXPECT_FLOAT_EQ(Find("/Canvas/Content/L3").transform().localScale().x, 0.9f);
}

TEST_F(LevelControllerTest, ChoiceIsStoredBeforeTheLoadingPanelShowsAndGamePlayLoadsAfterTheDelay) {
    Open(4, 1);
    Press(4);
    EXPECT_TRUE(Find("/Canvas/Loading").activeSelf());
    EXPECT_EQ(Get<LoadingPanelProbe>("/Canvas/Loading").levelWhenShown, 4);

    // The bar belongs to the level selection scene, so its last read comes before GamePlay
    // replaces that scene.
    auto& bar = Get<Image>("/Canvas/Loading/Bar");
    Advance(2.0);
    // The bar fills at a steady rate from the press; the margin allows for whole frames. By 5.6 s
    // it has to be full and stay at 1.
    EXPECT_NEAR(bar.fillAmount(), 2.0f * LevelController::kFillRate, 0.01f);
    Advance(3.6);  // 5.6 s after the press: still choosing nothing, still here
    EXPECT_EQ(rt().activeScene().name(), "LevelSelection");
    EXPECT_FLOAT_EQ(bar.fillAmount(), 1.f);
    // The asynchronous load starts at 5.7 s and replaces the scene a few frames later.
    Advance(0.2);
    EXPECT_EQ(rt().activeScene().name(), "GamePlay");
}

TEST_F(LevelControllerTest, BackAndSpinLogThenLeaveEvenWhileLoading) {
    Open(2, 1);
    // Starts the delayed load of GamePlay, so leaving has to work while that call is still
    // waiting.
    Press(1);
    UISystem::Of(rt()).Press("LevelController.GotoMenu");
    Step();
    EXPECT_EQ(rt().activeScene().name(), "garage_scene");
    // Reads the last event, because the level press has already logged one of its own.
    EXPECT_EQ(AnalyticsSink::Of(rt()).events().back().event, "Back");
    EXPECT_EQ(AnalyticsSink::Of(rt()).events().back().screen, "LevelSelection");

    Open(2, 1);
    UISystem::Of(rt()).Press("LevelController.GotoSpinWheel");
    Step();
    EXPECT_EQ(rt().activeScene().name(), "SpinWheel");
    EXPECT_EQ(AnalyticsSink::Of(rt()).events().back().event, "GotoSpin");
    // Read after the scene has changed: the origin is kept outside the scene, so the wheel's
    // screen can still find it.
    EXPECT_EQ(rt().global<SpinWheelOrigin>().scene, "LevelSelection");
}

TEST_F(LevelControllerTest, DotsCountOneTwoThreeEveryThreeTenths) {
    // The dots run without a LevelController. One dot is on at the start.
    LoadJson(R"({"objects":[{"name":"Dots","components":[{"type":"LoadingDots"}],"children":[
        {"name":"D0"},{"name":"D1","active":false},{"name":"D2","active":false}]}]})");
    auto shown = [&] {
        int n = 0;
        for (int i = 0; i < 3; ++i) n += Find("/Dots").GetChild(i).activeSelf();
        return n;
    };
    std::vector<int> seen;
    Step();
    Advance(0.15);  // sample in the middle of each 0.3 s step
    for (int k = 0; k < 8; ++k) {
        seen.push_back(shown());
        Advance(0.3);
    }
    // The first sample already shows two dots, so the first change comes before 0.15 s, not after
    // a full step. Eight samples cover two full rounds and the start of a third, including both
    // returns from three dots to one.
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 1, 2, 3, 1, 2, 3}));
}

}  // namespace
}  // namespace skyshift
