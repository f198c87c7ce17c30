/*
 * Follows the typewriter effect of a mission briefing against the clock: half a second of empty
 * text, then one more character every 70 ms with a typing sound that ends with the last one. The
 * level passed to the loader is stored as the current mission and decides which text is typed.
 * Time moves in 10 ms ticks, so the checks can sit just after each expected change.
 */
#include <gtest/gtest.h>

#include "gameplay/TextReading.h"
#include "gameplay/TriggerScene.h"

namespace skyshift {
namespace {

constexpr double kTick = 0.01;  // divides the typing delays exactly

class TextReadingTest : public testing::TriggerScene {
protected:
    void LoadBriefing(int level) {
        Load(level, {}, R"({"name":"Briefing","components":[{"type":"Text","text":"old"},
                            {"type":"TextReading","thisText":"/Briefing"}]})");
    }
    const std::string& typed() { return Get<Text>("/Briefing").text; }
    bool typingSound() { return Get<AudioSource>("/TypingSound").isPlaying(); }
    void Wait(double seconds) { Advance(seconds, kTick); }
};

TEST_F(TextReadingTest, EmptyForHalfASecondThenOneCharacterEvery70Milliseconds) {
    LoadBriefing(1);  // the first frame of the scene has run: the routine started there
    const std::string& full = Get<TextReading>("/Briefing").text[0];
    ASSERT_EQ(full.size(), 123u);
    EXPECT_EQ(typed(), "");
    // 0.48 s and 0.03 s put the clock at 0.51 s, 10 ms past the end of the pause. The later waits
    // keep that margin: character 1 is due at 0.57 s and is checked at 0.58 s.
    Wait(0.48);
    EXPECT_EQ(typed(), "");
    EXPECT_FALSE(typingSound());
    Wait(0.03);
    EXPECT_EQ(typed(), "");
    EXPECT_TRUE(typingSound());
    for (int k = 1; k <= 3; ++k) {
        Wait(0.07);
        EXPECT_EQ(typed(), full.substr(0, k));
    }
    Wait(0.07 * 119);
    EXPECT_EQ(typed(), full.substr(0, 122));
    EXPECT_TRUE(typingSound());
    Wait(0.07);
    EXPECT_EQ(typed(), full);  // 0.5 + 0.07 x 123 = 9.11 s after the start
    EXPECT_FALSE(typingSound());
}

TEST_F(TextReadingTest, TypesTheBriefingOfTheStoredMission) {
    LoadBriefing(5);
    // Leaves room for 80 characters; this text has 73 and is complete after about 5.61 s.
    Wait(0.5 + 0.07 * 80);
    EXPECT_EQ(typed(), "City declared as danger zone, 8 enemies must be destroy in this mission .");
}

TEST_F(TextReadingTest, StartingTheMissionSilencesTheTypingAtOnceWhileTheTextRunsOn) {
    LoadBriefing(2);
    Wait(2.0);
    ASSERT_TRUE(typingSound());
    gp().StartLevel();
    EXPECT_FALSE(typingSound());
    const std::size_t shown = typed().size();
    Wait(1.0);
    EXPECT_GT(typed().size(), shown);  // nothing stops the typing itself
    EXPECT_FALSE(Find("/UI/Story").activeSelf());
}

TEST_F(TextReadingTest, AStoredMissionOutOfRangeBriefsMissionOneWithALogLine) {
    // Capturing has to begin before the load, because the complaint about the stored value is
    // logged while the scene starts.
    log::Capture logs;
    LoadBriefing(14);
    EXPECT_TRUE(logs.Contains("\"CurrentLevel\" holds 14"));
    Wait(0.5 + 0.07 * 130);
    EXPECT_EQ(typed(), Get<TextReading>("/Briefing").text[0]);
    EXPECT_EQ(Prefs::GetInt(keys::CurrentLevel), 14);
}

}  // namespace
}  // namespace skyshift
