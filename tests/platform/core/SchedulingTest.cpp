// Time, delayed calls and routines.
#include <gtest/gtest.h>

#include "platform/core/Registry.h"
#include "platform/tween/Tween.h"
#include "support/Fixture.h"

namespace sky {
namespace {

// Plays delayed calls, routines and fixed steps through a headless runtime and checks on which
// frame each one happens. Routines and the lambdas given to Invoke leave their traces in a log or
// a counter, which the tests read after moving time by hand with Step or Advance. A component is
// given one frame before work is scheduled on it. The time scale then decides how much game time
// each stepped frame is worth.
class Waiter : public Component {
    SKY_COMPONENT(Waiter)
public:
    std::vector<std::string> log;
    int ticks = 0;
    Routine After(float seconds, std::string what) {
        co_await WaitForSeconds{seconds};
        log.push_back(what);
    }
    // Counts before it waits, so starting it already gives one tick. It has no end of its own: it
    // runs until it is stopped, or its object is deactivated or destroyed.
    Routine EveryFrame() {
        while (true) {
            ++ticks;
            co_await NextFrame{};
        }
    }
    Routine Parent() {
        log.push_back("parent begins");
        // The child starts inside this expression and runs to its own wait; its id is what the
        // parent then waits on.
        co_await WaitForRoutine{StartRoutine(After(0.1f, "child"))};
        log.push_back("parent ends");
    }
    Routine Realtime() {
        co_await WaitForSecondsRealtime{0.1f};
        log.push_back("realtime");
    }
};
SKY_REGISTER_COMPONENT(Waiter);

class SchedulingTest : public testing::Headless {
protected:
    Waiter& MakeWaiter(const std::string& name = "W") {
        return Create(name).AddComponent<Waiter>();
    }
    // Ignores order and repeats, for places where a call and a wait fall due within the same
    // Advance.
    static bool Has(const Waiter& w, const std::string& what) {
        return std::find(w.log.begin(), w.log.end(), what) != w.log.end();
    }
};

TEST_F(SchedulingTest, DelayedCallsAndWaitsRunInScaledTimeAndFreezeAtScaleZero) {
    Waiter& w = MakeWaiter();
    Step();
    w.Invoke(
        0.5f, [&] { w.log.push_back("call"); }, "Call");
    w.StartRoutine(w.After(0.5f, "wait"));
    w.StartRoutine(w.Realtime());
    Time::SetTimeScale(0.5f);
    Advance(0.9);  // 0.45 s of game time
    EXPECT_TRUE(w.log == std::vector<std::string>{"realtime"});
    // 1.1 s of real time in all is 0.55 s of game time at half speed, past the 0.5 s both are
    // waiting for.
    Advance(0.2);
    EXPECT_TRUE(Has(w, "call"));
    EXPECT_TRUE(Has(w, "wait"));

    w.log.clear();
    w.Invoke(
        0.1f, [&] { w.log.push_back("call"); }, "Call");
    w.StartRoutine(w.After(0.1f, "wait"));
    w.StartRoutine(w.Realtime());
    Object& box = Create("Box");
    Tween::Move(box, {10, 0, 0}, 0.1f);
    // No frame has run since the second round was scheduled, so the call, the scaled wait and the
    // tween all freeze with their full 0.1 s still to go.
    Time::SetTimeScale(0);
    const float frozenAt = Time::time();
    Advance(5);
    EXPECT_TRUE(w.log == std::vector<std::string>{"realtime"});  // unscaled waits go on
    EXPECT_EQ(Time::time(), frozenAt);
    EXPECT_EQ(Time::deltaTime(), 0.f);
    EXPECT_EQ(box.transform().position().x, 0.f);
    Time::SetTimeScale(1);
    Advance(0.2);
    EXPECT_TRUE(Has(w, "call"));
    EXPECT_TRUE(Has(w, "wait"));
    EXPECT_FLOAT_EQ(box.transform().position().x, 10.f);
}

TEST_F(SchedulingTest, WaitsEndOnTheFrameTheirTimeIsUp) {
    // 0.3f is a little over 0.3 as a float; the wait still ends on frame 18 at 60 frames a second.
    Waiter& w = MakeWaiter();
    Step();
    for (float s : {0.3f, 0.1f, 0.7f}) {
        w.log.clear();
        w.Invoke(s, [&] { w.log.push_back("call"); });
        w.StartRoutine(w.After(s, "wait"));
        // The cast truncates, so the added half rounds to the nearest frame: 18, 6 and 42 for the
        // three waits.
        const int frames = static_cast<int>(s * 60 + 0.5f);
        Step(frames - 1);
        EXPECT_TRUE(w.log.empty()) << s;
        Step();
        // Exactly two entries: the call and the wait both end on this frame, and neither has run
        // twice.
        EXPECT_EQ(w.log.size(), 2u) << s;
    }
}

TEST_F(SchedulingTest, CallsDueInTheSameFrameRunInDueOrderThenInAskingOrder) {
    Waiter& w = MakeWaiter();
    Step();
    // The returned lambda holds w by reference and the text as a bare pointer. That works because
    // the texts are literals and w outlives the calls.
    auto note = [&](const char* s) { return [&w, s] { w.log.push_back(s); }; };
    w.Invoke(0.5f, note("b"));
    w.Invoke(0.3f, note("a"));
    w.Invoke(0.5f, note("c"));
    // Nothing cancels this one, whatever its text says: it runs at 0.4 s, between a and b. The id
    // cancelled below belongs to the call due at 0.45 s.
    w.Invoke(0.4f, note("cancelled"));
    const InvokeId cancel = w.Invoke(0.45f, note("cancelled too"));
    w.CancelInvoke(cancel);
    w.Invoke(0.6f, note("later"));
    Time::SetTimeScale(2);
    w.log.clear();
    rt().CancelInvoke(cancel);  // cancelling twice is harmless
    for (auto id : {InvokeId{999}}) rt().CancelInvoke(id);
    // 0.275 s is below the longest frame allowed, so none of it is cut. Doubled to 0.55 s it
    // passes 0.3, 0.4 and both 0.5 s calls but not 0.6.
    Step(1, 0.275);  // 0.55 s of game time in one frame
    EXPECT_EQ(w.log, (std::vector<std::string>{"a", "cancelled", "b", "c"}));
}

TEST_F(SchedulingTest, DelayedCallsEndWithTheirComponentOrTheirScene) {
    Waiter& w = MakeWaiter("A");
    Waiter& other = MakeWaiter("B");
    Step();
    int runs = 0;
    w.Invoke(0.1f, [&] { ++runs; });
    other.Invoke(0.1f, [&] { ++runs; });
    // Two ways to lose a call before its 0.1 s are up: cancelling all of a component's calls, and
    // destroying the object that carries it.
    w.CancelInvokes();
    rt().Destroy(other.gameObject());
    Advance(0.5);
    EXPECT_EQ(runs, 0);

    rt().AddSceneText("Next", R"({"objects":[]})");
    Waiter& x = MakeWaiter("C");
    Step();
    x.Invoke(0.5f, [&] { ++runs; });
    // x belongs to the scene being left, so its call must go too; the second that follows would
    // otherwise reach its 0.5 s.
    rt().LoadScene("Next");
    Advance(1);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(rt().pendingInvokes(), 0);
}

TEST_F(SchedulingTest, DelayedCallsSurviveDeactivationButRoutinesEnd) {
    Waiter& w = MakeWaiter();
    Step();
    int calls = 0;
    w.Invoke(0.2f, [&] { ++calls; });
    w.StartRoutine(w.EveryFrame());
    w.StartRoutine(w.After(0.2f, "wait"));
    Step(3);
    const int ticks = w.ticks;
    EXPECT_EQ(ticks, 4);  // once at the start, then once a frame
    w.gameObject().SetActive(false);
    // Checked without a Step in between: deactivation ends routines inside the call, not at the
    // next frame.
    EXPECT_EQ(rt().runningRoutines(), 0);
    w.gameObject().SetActive(true);
    Advance(0.5);
    EXPECT_EQ(w.ticks, ticks);  // ended, not paused
    EXPECT_FALSE(Has(w, "wait"));
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulingTest, RoutineOfADeactivatedParentEndsAndAnInactiveObjectStartsNone) {
    Object& parent = Create("P");
    Waiter& w = Create("K", &parent).AddComponent<Waiter>();
    Step();
    w.StartRoutine(w.EveryFrame());
    parent.SetActive(false);
    EXPECT_EQ(rt().runningRoutines(), 0);
    log::Capture capture;
    // Id 0 means nothing was started. The waiter itself was never switched off; its inactive
    // parent is enough.
    EXPECT_EQ(w.StartRoutine(w.EveryFrame()), 0u);
    EXPECT_TRUE(capture.Contains("routine")) << "refusing to start writes a log line";
    parent.SetActive(true);
    const int ticks = w.ticks;
    Step(3);
    EXPECT_EQ(w.ticks, ticks);
}

TEST_F(SchedulingTest, RoutinesWaitForRoutinesTheyStartAndCanBeStopped) {
    Waiter& w = MakeWaiter();
    Step();
    w.StartRoutine(w.Parent());
    EXPECT_EQ(w.log, (std::vector<std::string>{"parent begins"}));  // ran at once to its first wait
    Step();
    EXPECT_EQ(w.log, (std::vector<std::string>{"parent begins"}));
    // The child's 0.1 s end within this stretch, and the parent resumes after it, which fixes the
    // order of the last two entries.
    Advance(0.15);
    EXPECT_EQ(w.log, (std::vector<std::string>{"parent begins", "child", "parent ends"}));

    const RoutineId id = w.StartRoutine(w.EveryFrame());
    Step(2);
    w.StopRoutine(id);
    const int ticks = w.ticks;
    Step(2);
    EXPECT_EQ(w.ticks, ticks);
    w.StartRoutine(w.EveryFrame());
    rt().Destroy(w.gameObject());
    Step();
    EXPECT_EQ(rt().runningRoutines(), 0);
}

TEST_F(SchedulingTest, LongFramesAreClampedAndTimeIsKeptInTicks) {
    Step(1, 5.0);  // a stall: the game steps at most a third of a second
    EXPECT_NEAR(Time::deltaTime(), 1.0 / 3.0, 1e-6);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0 / 3.0, 1e-6);
    // A third of a second holds 16 whole steps of 0.02 s, or 0.32 s; the remaining 0.0133 s must
    // stay in the accumulator.
    EXPECT_EQ(rt().clock().fixedTime,
              16 * GameClock::kFixedStep);  // 16 fixed steps, the rest carried
    EXPECT_EQ(rt().clock().fixedAccumulator, GameClock::kMaxFrame - 16 * GameClock::kFixedStep);

    // An hour at 60 frames a second: every frame adds the same whole number of ticks, so the
    // clock reads exactly frames x ticks and the fixed steps keep pace.
    Runtime fresh;
    const int frames = 60 * 3600;
    for (int i = 0; i < frames; ++i) fresh.Frame(1.0 / 60.0);
    const std::int64_t perFrame = GameClock::Ticks(1.0 / 60.0);
    EXPECT_EQ(fresh.clock().scaled, perFrame * frames);
    // The tolerance is for one frame's length being rounded to whole ticks, an error that 216000
    // frames multiply.
    EXPECT_NEAR(static_cast<double>(fresh.clock().scaled) / GameClock::kSecond, 3600.0, 1e-3);
    EXPECT_EQ(fresh.clock().fixedTime / GameClock::kFixedStep,
              perFrame * frames / GameClock::kFixedStep);
}

class FixedCounter : public Component {
    SKY_COMPONENT(FixedCounter)
public:
    int fixed = 0;
    float dt = 0;
    void FixedUpdate() override {
        ++fixed;
        // Read inside the step, where deltaTime gives the fixed step's length rather than the
        // frame's.
        dt = Time::deltaTime();
    }
};

TEST_F(SchedulingTest, FixedStepsFollowTheAccumulatedScaledTime) {
    auto& c = Create("C").AddComponent<FixedCounter>();
    Step(11, 1.0 / 60.0);  // 0.1833 s: 9 fixed steps, 0.0033 s carried
    EXPECT_EQ(c.fixed, 9);
    EXPECT_FLOAT_EQ(c.dt, 0.02f);
    Time::SetTimeScale(0.5f);
    c.fixed = 0;
    // With the 0.0033 s carried over, 0.5033 s are available: 25 steps of 0.02 s, with a remainder
    // that keeps rounding from costing a step.
    Step(60, 1.0 / 60.0);  // 0.5 s of game time
    EXPECT_EQ(c.fixed, 25);
}

}  // namespace
}  // namespace sky
