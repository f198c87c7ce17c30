/*
 * Covers the mission countdown: how it is displayed, when it runs, what happens at zero and how
 * the last ten seconds are signalled. The clock is an extra root object whose one text both shows
 * the time and blinks. The countdown moves only while the mission is being played, whereas the
 * blink also goes on through a pause or a win, so the tests check the two separately.
 */
#include <gtest/gtest.h>

#include "gameplay/Timer.h"
#include "gameplay/TriggerScene.h"

namespace skyshift {
namespace {

class TimerTest : public testing::TriggerScene {
protected:
    // The clock text and the timer share one object, so the timer's reference points back at its
    // own object.
    void LoadWithTimer(float seconds) {
        Load(
            4, {},
            R"({"name":"Clock","components":[{"type":"Text"},{"type":"Timer","timerText":"/Clock","time":)" +
                std::to_string(seconds) + "}]}");
    }
    Timer& timer() { return Get<Timer>("/Clock"); }
    Text& text() { return Get<Text>("/Clock"); }
    AudioSource& alarm() { return Get<AudioSource>("/TimeAlert"); }
    // Counts play events in the audio log, since a playing flag can't tell one start from several.
    int alarmsPlayed() {
        int n = 0;
        for (auto& e : Audio::state().events) n += e.what == "play" && e.source == "/TimeAlert";
        return n;
    }
    // The colours of the display sampled every quarter second.
    std::vector<bool> RedEveryQuarter(int samples) {
        std::vector<bool> red;
        for (int i = 0; i < samples; ++i) {
            Advance(0.25);
            red.push_back(text().color == Color::Red());
        }
        return red;
    }
    // Expects a blink that turned red roughly 0.2 s ago. Samples then fall near 0.45 s (red), 0.70
    // and 0.95 s (white), 1.20 and 1.45 s (red), and so on. The last check shows that the freeze
    // doesn't come from a lost mission.
    void ExpectFrozenWhileBlinking() {
        const float left = timer().time;
        const std::string shown = text().text;
        const auto blink = RedEveryQuarter(8);
        EXPECT_FLOAT_EQ(timer().time, left);
        EXPECT_EQ(text().text, shown);
        EXPECT_EQ(blink, (std::vector<bool>{true, false, false, true, true, false, false, true}));
        EXPECT_FALSE(manager().gameOver);
    }
};

TEST(TimerDisplay, RoundsToWholeSecondsThenShowsMinutesAndTwoDigitSeconds) {
    // Rounding comes before the split into minutes: 59.6 becomes 60 and shows 1:00, and 125.7
    // becomes 126 and shows 2:06. A slightly negative time shows 0:00 without a minus sign.
    const std::pair<float, const char*> cases[] = {
        {59.6f, "1:00"}, {65.2f, "1:05"}, {125.7f, "2:06"}, {59.4f, "0:59"},
        {9.5f, "0:10"},  {0.4f, "0:00"},  {600.f, "10:00"}, {-0.3f, "0:00"},
    };
    for (auto [t, shown] : cases) EXPECT_EQ(Timer::Display(t), shown) << t;
    std::string m, s;
    Timer::Display(125.7f, &m, &s);
    EXPECT_EQ(m, "2");
    EXPECT_EQ(s, "06");
}

TEST_F(TimerTest, StandsStillDuringTheBriefingThenCountsDownShowingTheValueBeforeEachFrame) {
    LoadWithTimer(65.2f);
    // A marker the timer would overwrite if it wrote to the display during the briefing.
    text().text = "-";
    Advance(1.0);
    EXPECT_FLOAT_EQ(timer().time, 65.2f);
    EXPECT_EQ(text().text, "-");
    // StartMission would also step a frame and take time off before the measured one.
    gp().StartLevel();
    Step(1, 0.1);
    EXPECT_EQ(text().text, "1:05");
    EXPECT_NEAR(timer().time, 65.1f, 1e-4f);
    // Shown: 65.1, 64.85, 64.6, then 64.35.
    Step(3, 0.25);
    EXPECT_EQ(text().text, "1:05");
    Step(1, 0.25);
    EXPECT_EQ(text().text, "1:04");
    EXPECT_EQ(timer().minutes, "1");
    EXPECT_EQ(timer().seconds, "04");
}

TEST_F(TimerTest, ExpiryLosesTheMissionOnceAndFreezesTheCountdown) {
    LoadWithTimer(0.5f);
    StartMission();
    Advance(0.5);
    EXPECT_TRUE(manager().gameOver);
    EXPECT_TRUE(Find("/UI/TimeOver").activeSelf());
    EXPECT_TRUE(kinematic());
    EXPECT_TRUE(Audio::paused());
    const float left = timer().time;
    EXPECT_LE(left, 0.f);
    const std::string shown = text().text;
    Advance(1.0);
    EXPECT_FLOAT_EQ(timer().time, left);  // the next frames do nothing
    EXPECT_EQ(text().text, shown);
}

TEST_F(TimerTest, WarningBlinksRedAndWhiteWithTheAlarmFromTenSeconds) {
    LoadWithTimer(10.6f);
    StartMission();
    // Leaves a little over ten seconds, so the warning must still be off.
    Advance(0.5);
    EXPECT_FALSE(timer().once);
    EXPECT_EQ(text().color, Color::White());
    EXPECT_FALSE(alarm().isPlaying());
    Advance(0.15);  // crosses ten seconds left
    EXPECT_TRUE(timer().once);
    EXPECT_EQ(text().color, Color::Red());
    EXPECT_TRUE(alarm().isPlaying());
    // Half a second each way; sampled a little after each change.
    Advance(0.1);
    // Red began about 0.15 s earlier, so the samples fall near 0.40 s (red), 0.65 and 0.90 s
    // (white), 1.15 s (red).
    EXPECT_EQ(RedEveryQuarter(8),
              (std::vector<bool>{true, false, false, true, true, false, false, true}));
    EXPECT_EQ(alarmsPlayed(), 1);
}

TEST_F(TimerTest, PauseFreezesTheCountdownButTheBlinkGoesOn) {
    LoadWithTimer(8.f);
    StartMission();
    Advance(0.2);
    gp().Pause();
    ExpectFrozenWhileBlinking();
}

TEST_F(TimerTest, WinningFreezesTheCountdownButTheBlinkGoesOn) {
    LoadWithTimer(5.f);
    StartMission();
    Advance(0.2);
    gp().LevelComplete();
    ExpectFrozenWhileBlinking();
}

TEST_F(TimerTest, TheBlinkEndsAndTheAlarmStopsOnceTheMissionIsLost) {
    LoadWithTimer(9.f);
    StartMission();
    Advance(0.3);
    ASSERT_TRUE(alarm().isPlaying());
    manager().gameOver = true;  // drowned, say
    // Longer than one half-second colour phase, so a change point of the blink falls within the
    // wait.
    Advance(0.6);
    EXPECT_FALSE(alarm().isPlaying());
    const Color last = text().color;
    Advance(2.0);
    EXPECT_EQ(text().color, last);
}

}  // namespace
}  // namespace skyshift
