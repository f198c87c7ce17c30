/*
 * Checks the daily prize wheel: where it stops, what it pays, when it may be spun again and where
 * Back leads. A spin starts from the button or by a direct call, and is then run to its end by
 * advancing the runtime. The wait between spins is measured on a separate clock that moves only
 * when a test moves it. The last spin time and the coins live in preferences, which outlast a
 * scene reload, so tests set them before opening the scene when the starting values matter.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>

#include "menus/SpinWheel.h"
#include "platform/kits/TrustedClock.h"
#include "platform/services/Services.h"
#include "platform/store/Prefs.h"
#include "platform/ui/UISystem.h"
#include "progress/Keys.h"
#include "support/Fixture.h"

namespace skyshift {
namespace {

using namespace std::chrono_literals;

// The eight prizes must agree with the 8 passed to SegmentAt: index i pays 10 * (i + 1). Spinning
// takes 4 s, so the tests look at 2.0 s for a moving wheel and past 4 s for a stopped one.
// backScene is the way back used when no origin has been recorded.
constexpr const char* kWheel = R"({"objects":[
  {"name":"Spin","components":[{"type":"SpinWheel","wheel":"/Canvas/Wheel","spinSeconds":4,"turns":5,
     "prizes":[10,20,30,40,50,60,70,80],
     "spinButton":"/Canvas/SpinButton","timerText":"/Canvas/Timer","coinsText":"/Canvas/Coins",
     "prizeText":"/Canvas/Prize","backScene":"MainMenu"}]},
  {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
    {"name":"Wheel","components":[{"type":"RectTransform"}]},
    {"name":"SpinButton","components":[{"type":"RectTransform"},{"type":"Button","onClick":[{"op":"SpinWheel.Spin"}]}]},
    {"name":"BackButton","components":[{"type":"RectTransform"},{"type":"Button","onClick":[{"op":"SpinWheel.Back"}]}]},
    {"name":"Timer","components":[{"type":"Text"}]},
    {"name":"Coins","components":[{"type":"Text"}]},
    {"name":"Prize","components":[{"type":"Text"}]}]}]})";

class SpinWheelTest : public sky::testing::Headless {
protected:
    void SetUp() override {
        // Advance on the fixture runs the spin animation but leaves this clock at 1 January 2030
        // 12:00 UTC. Only clock->Advance and clock->Set change the waiting time.
        clock = std::make_shared<TrustedClock>(std::filesystem::path());
        const auto start = std::chrono::sys_days{std::chrono::year{2030} / 1 / 1} + 12h;
        clock->SetDeviceClockSource(
            [start] { return std::chrono::system_clock::time_point(start); });
        rt().Provide<TrustedClock>(clock);
        rt().AddSceneText("MainMenu", R"({"objects":[]})");
        rt().AddSceneText("LevelSelection", R"({"objects":[]})");
        rt().AddSceneText("SpinWheel", kWheel);
    }
    void Open() {
        std::string err;
        ASSERT_TRUE(rt().LoadSceneNow("SpinWheel", &err)) << err;
        Step();
    }
    // Looks the component up on each call, because Open replaces the scene and a reference kept
    // from before would belong to the old one.
    SpinWheel& wheel() { return Get<SpinWheel>("/Spin"); }
    float WheelZ() { return Find("/Canvas/Wheel").transform().localEulerAngles().z; }
    bool PressSpin() {
        // The button refuses while it is not interactable, as it would for a player.
        return UISystem::Of(rt()).Press("SpinWheel.Spin");
    }
    std::string Shown(const char* path) { return Get<Text>(path).text; }
    std::shared_ptr<TrustedClock> clock;
};

TEST_F(SpinWheelTest, PrizeIsTheOneUnderThePointerWhenTheWheelStops) {
    std::set<int> landed;
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Spin time and coins carry over from the previous seed, so both are reset before the
        // scene opens; otherwise the second round would find the wheel waiting.
        Prefs::SetString(keys::LastSpinTime, "");
        Prefs::SetInt(keys::Coins, 1000);
        rt().random().Seed(seed);
        Open();
        // Starts the disc at a different angle for each seed, from 17 to 136 degrees. The stopping
        // point must be right even when the wheel does not begin at zero.
        Find("/Canvas/Wheel")
            .transform()
            .SetLocalEulerAngles({0, 0, 17.f * static_cast<float>(seed)});
        EXPECT_EQ(Shown("/Canvas/Timer"), "Spin now!");
        ASSERT_TRUE(PressSpin());
        ASSERT_TRUE(wheel().spinningNow());
        Advance(2.0);
        EXPECT_TRUE(wheel().spinningNow());  // still turning
        Advance(2.1);
        ASSERT_FALSE(wheel().spinningNow());
        // Worked out from the visible angle and then compared with the wheel's own choice. Landing
        // on index 2 must pay 30, leave 1030 coins and show "+30 coins".
        const int under = SpinWheel::SegmentAt(WheelZ(), 8);
        EXPECT_EQ(under, wheel().chosenPrize());
        const int prize = wheel().prizes[static_cast<std::size_t>(under)];
        EXPECT_EQ(Prefs::GetInt(keys::Coins), 1000 + prize);
        EXPECT_EQ(Shown("/Canvas/Prize"), "+" + std::to_string(prize) + " coins");
        EXPECT_EQ(Shown("/Canvas/Coins"), std::to_string(1000 + prize));
        landed.insert(under);
    }
    EXPECT_GE(landed.size(), 3u);  // the random source decides, not a fixed stop
}

TEST_F(SpinWheelTest, OneSpinPerDayWithTheTimeLeftShown) {
    Prefs::SetInt(keys::Coins, 0);
    Open();
    ASSERT_TRUE(PressSpin());
    Advance(4.5);
    const int afterFirst = Prefs::GetInt(keys::Coins);
    EXPECT_GT(afterFirst, 0);
    EXPECT_EQ(Shown("/Canvas/Timer"), "Next spin in 24:00:00");  // the headless clock stands still
    EXPECT_FALSE(Get<Button>("/Canvas/SpinButton").interactable);
    EXPECT_FALSE(PressSpin());

    // Pressed anyway (the console, a stale frame): refused, nothing paid.
    wheel().Spin();
    EXPECT_FALSE(wheel().spinningNow());
    // With 23:59:30 of the 24 hours gone, 30 seconds are left. Even that close to the end a direct
    // Spin must pay nothing.
    clock->Advance(23h + 59min + 30s);
    Step();
    EXPECT_EQ(Shown("/Canvas/Timer"), "Next spin in 00:00:30");
    wheel().Spin();
    EXPECT_EQ(Prefs::GetInt(keys::Coins), afterFirst);

    clock->Advance(30s);
    Step();
    EXPECT_EQ(Shown("/Canvas/Timer"), "Spin now!");
    EXPECT_TRUE(Get<Button>("/Canvas/SpinButton").interactable);
    EXPECT_TRUE(PressSpin());
    // No time has been advanced since the press, so the coins can have grown only at the start of
    // the spin. Leaving the scene while the wheel turns therefore can't lose the prize.
    EXPECT_GT(Prefs::GetInt(keys::Coins), afterFirst);  // paid when the spin starts
}

TEST_F(SpinWheelTest, ClockMovedBackGivesNoFreeSpinAndNoLongerWaitThanADay) {
    Open();
    ASSERT_TRUE(PressSpin());
    Advance(4.5);
    const int coins = Prefs::GetInt(keys::Coins);
    log::Capture capture;
    // The stored spin now lies 72 hours ahead of the clock. Counted plainly the wait would be 96
    // hours; it must be held to one day and the odd time logged once.
    clock->Set(clock->NowUtc() - 72h);
    Step();
    EXPECT_EQ(wheel().SecondsUntilNextSpin(), SpinWheel::kSecondsBetweenSpins);
    EXPECT_EQ(capture.Count("after the current time"), 1);
    wheel().Spin();
    EXPECT_EQ(Prefs::GetInt(keys::Coins), coins);
    clock->Advance(24h);
    // The clock now reads 48 hours before the original spin, so zero is possible only if the wait
    // is counted from the moved-back time.
    EXPECT_EQ(wheel().SecondsUntilNextSpin(), 0);
}

TEST_F(SpinWheelTest, DamagedSpinTimeIsReportedAndTheWheelIsFree) {
    Prefs::SetString(keys::LastSpinTime, "yesterday");
    log::Capture capture;
    Open();
    EXPECT_TRUE(capture.Contains("\"yesterday\" is not a time"));
    EXPECT_TRUE(PressSpin());
}

TEST_F(SpinWheelTest, BackReturnsToTheSceneThePlayerCameFrom) {
    ASSERT_TRUE(rt().LoadSceneNow("LevelSelection"));
    // Notes the active scene as the origin and asks for the wheel scene; the switch happens in the
    // next Step.
    SpinWheel::OpenFrom(rt());
    Step();
    ASSERT_EQ(rt().activeScene().name(), "SpinWheel");
    ASSERT_TRUE(UISystem::Of(rt()).Press("SpinWheel.Back"));
    Step();
    EXPECT_EQ(rt().activeScene().name(), "LevelSelection");
    EXPECT_EQ(AnalyticsSink::Of(rt()).events().back().event, "Back");

    // Opened without an origin (started there): the scene's own way back.
    rt().global<SpinWheelOrigin>().scene.clear();
    // Open loads the scene directly and records no origin, so Back has to fall back on the scene's
    // backScene.
    Open();
    UISystem::Of(rt()).Press("SpinWheel.Back");
    Step();
    EXPECT_EQ(rt().activeScene().name(), "MainMenu");
}

}  // namespace
}  // namespace skyshift
