/*
 * Runs tweens on objects in a headless runtime and checks where the objects end up and which
 * completions ran. A test starts tweens through the static Tween calls, moves time on with Run,
 * then reads the transform and the owner's list of notes. Time passes only through Run, so a tween
 * started between two Runs begins at a known moment. The notes are kept in the order they arrive,
 * which lets the tests check the order of completions as well as their number.
 */
#include <gtest/gtest.h>

#include "platform/core/Registry.h"
#include "platform/tween/Tween.h"
#include "support/Fixture.h"

namespace sky {
namespace {

class TweenOwner : public Component {
    SKY_COMPONENT(TweenOwner)
public:
    std::vector<std::string> done;
    // The callback keeps a plain pointer to this component, so it must not run once the component
    // is destroyed.
    std::function<void()> Note(std::string s) {
        return [this, s] { done.push_back(s); };
    }
};
SKY_REGISTER_COMPONENT(TweenOwner);

// For values in mid-flight, where steps of 0.05 add up with rounding; final values are mostly
// compared exactly instead.
void ExpectVec(const Vec3& a, const Vec3& b, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, 1e-3) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3) << what;
}

class TweenTest : public testing::Headless {
protected:
    void SetUp() override {
        owner = &Create("Owner").AddComponent<TweenOwner>();
        box = &Create("Box");
    }
    // Steps in frames of 0.05 s, so that the times below fall on frame boundaries.
    void Run(double seconds) { Advance(seconds, 0.05); }
    TweenOwner* owner = nullptr;
    Object* box = nullptr;
};

TEST_F(TweenTest, ReachesItsTargetExactlyAndCompletesOnce) {
    box->transform().SetLocalScale({0, 0, 0});
    Tween::Scale(*box, {2, 2, 2}, 1.f).OnComplete(*owner, owner->Note("scaled"));
    // OutBack swings past 90 degrees on its way, so the check at the end also shows that it
    // settles on the target.
    Tween::Rotate(*box, {0, 90, 0}, 1.f)
        .SetEase(Ease::OutBack)
        .OnComplete(*owner, owner->Note("turned"));
    Run(0.5);
    ExpectVec(box->transform().localScale(), {1, 1, 1}, "linear halfway");
    EXPECT_TRUE(owner->done.empty());
    EXPECT_TRUE(Tween::IsTweening(*box));
    Run(0.5);
    EXPECT_EQ(box->transform().localScale(), Vec3(2, 2, 2));
    EXPECT_NEAR(box->transform().localEulerAngles().y, 90, 1e-3);
    // Both end in the same frame, and their completions run in the order the tweens were started.
    EXPECT_EQ(owner->done, (std::vector<std::string>{"scaled", "turned"}));
    EXPECT_FALSE(Tween::IsTweening(*box));
    Run(1);
    EXPECT_EQ(owner->done.size(), 2u);
}

TEST_F(TweenTest, MovesInLocalOrWorldSpace) {
    Object& parent = Create("Parent");
    parent.transform().SetPosition({10, 0, 0});
    Object& a = Create("A", &parent);
    Object& b = Create("B", &parent);
    // The parent stands at x = 10: a local target of 1 is 11 in the world, while a world target of
    // 1 stays 1.
    Tween::Move(a, {1, 0, 0}, 0.5f);
    Tween::Move(b, {1, 0, 0}, 0.5f).Local(false);
    Run(0.5);
    ExpectVec(a.transform().position(), {11, 0, 0}, "local");
    ExpectVec(b.transform().position(), {1, 0, 0}, "world");
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsTakenWhenItBegins) {
    Tween::Move(*box, {0, 10, 0}, 1.f).Delay(0.5f);
    box->transform().SetLocalPosition({0, 4, 0});  // moved by someone else during the delay
    Run(0.5);
    ExpectVec(box->transform().localPosition(), {0, 4, 0}, "still waiting");
    // Half of the way from 4 to 10 is 7; a start value taken at the call, when the box stood at 0,
    // would give 5.
    Run(0.5);
    ExpectVec(box->transform().localPosition(), {0, 7, 0},
              "halfway from where it was when it began");
}

TEST_F(TweenTest, LoopingTweensPingPongOrRestartAndNeverComplete) {
    Object& other = Create("Other");
    Tween::Move(*box, {4, 0, 0}, 1.f)
        .SetLoop(Loop::PingPong)
        .OnComplete(*owner, owner->Note("pingpong"));
    Tween::Move(other, {4, 0, 0}, 1.f)
        .SetLoop(Loop::Restart)
        .OnComplete(*owner, owner->Note("restart"));
    Run(0.5);
    ExpectVec(box->transform().localPosition(), {2, 0, 0});
    // Now at 1.25 s, a quarter into the second pass: ping-pong is at 4 - 1 = 3, restart at 0 + 1 =
    // 1.
    Run(0.75);
    ExpectVec(box->transform().localPosition(), {3, 0, 0}, "on the way back");
    ExpectVec(other.transform().localPosition(), {1, 0, 0}, "restarted from the start");
    Run(0.75);
    ExpectVec(box->transform().localPosition(), {0, 0, 0}, "back where it began");
    // Twenty more passes, to show that the end of a pass does not count as a completion.
    Run(20);
    EXPECT_TRUE(owner->done.empty());
    EXPECT_TRUE(Tween::IsTweening(*box));
}

TEST_F(TweenTest, ANewTweenOfTheSameKindReplacesTheRunningOne) {
    Tween::Scale(*box, {5, 5, 5}, 1.f).OnComplete(*owner, owner->Note("first"));
    Tween::Move(*box, {1, 0, 0}, 1.f)
        .OnComplete(*owner, owner->Note("move"));  // another kind: both run
    Run(0.5);
    // Takes over halfway through the first scale, whose completion is dropped with it. This one
    // and the move are both due at 1 s, and the older tween reports first.
    Tween::Scale(*box, {0, 0, 0}, 0.5f).OnComplete(*owner, owner->Note("second"));
    Run(1);
    EXPECT_EQ(box->transform().localScale(), Vec3(0, 0, 0));
    EXPECT_EQ(owner->done, (std::vector<std::string>{"move", "second"}));
}

TEST_F(TweenTest, CancelAndMissingOwnersRunNoCompletion) {
    Tween::Move(*box, {10, 0, 0}, 1.f).OnComplete(*owner, owner->Note("cancelled"));
    Tween::Scale(*box, {2, 2, 2}, 1.f).OnComplete(*owner, owner->Note("cancelled"));
    Run(0.5);
    // Stops both kinds at once and leaves the values as they are: x stays at 5, halfway to 10.
    Tween::Cancel(*box);
    Run(1);
    ExpectVec(box->transform().localPosition(), {5, 0, 0}, "stays where it was stopped");
    EXPECT_TRUE(owner->done.empty());

    Object& gone = Create("Gone");
    auto& goneOwner = gone.AddComponent<TweenOwner>();
    bool ran = false;
    // The target lives on but the owner of the completion does not; the next tween has it the
    // other way round. Either loss is enough to drop the completion.
    Tween::Move(*box, {0, 0, 0}, 0.5f).OnComplete(goneOwner, [&] { ran = true; });
    rt().Destroy(gone);
    Object& target = Create("Target");
    Tween::Move(target, {1, 0, 0}, 0.5f).OnComplete(*owner, owner->Note("target gone"));
    rt().Destroy(target);
    Run(1);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(owner->done.empty());
    // Tweens whose owner or target has gone must not linger in the list either.
    EXPECT_EQ(rt().tweens().size(), 0u);
}

TEST_F(TweenTest, ACompletionMayStartTheNextTween) {
    // The new tween has the same object and kind as the one just ending, so clearing away the old
    // one must not take the new one with it. The two halves fill the second below, with no frame
    // to spare.
    Tween::Scale(*box, {2, 2, 2}, 0.5f).OnComplete(*owner, [this] {
        Tween::Scale(*box, {1, 1, 1}, 0.5f).OnComplete(*owner, owner->Note("back"));
    });
    Run(1);
    EXPECT_EQ(box->transform().localScale(), Vec3(1, 1, 1));
    EXPECT_EQ(owner->done, (std::vector<std::string>{"back"}));
}

TEST_F(TweenTest, ZeroDurationJumpsAtOnce) {
    Tween::Move(*box, {3, 0, 0}, 0).OnComplete(*owner, owner->Note("jumped"));
    // One frame is enough, although there is no duration to divide the elapsed time by.
    Run(0.05);
    EXPECT_EQ(box->transform().localPosition(), Vec3(3, 0, 0));
    EXPECT_EQ(owner->done.size(), 1u);
}

}  // namespace
}  // namespace sky
