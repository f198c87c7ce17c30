#include <gtest/gtest.h>

#include "support/Fixture.h"
#include "ui_effects/FadeInOut.h"

namespace skyshift {
namespace {

class FadeInOutTest : public sky::testing::Headless {
protected:
    FadeInOutTest() {
        Object& o = Create("Fade");
        group = &o.AddComponent<CanvasGroup>();
        fade = &o.AddComponent<FadeInOut>();
        Step();
    }
    // Frames until the alpha is back at 0 after having reached 1.
    double FadeLength(double frame) {
        fade->StartFading();
        double t = 0;
        bool peaked = false;
        for (int i = 0; i < 100000; ++i) {
            Step(1, frame);
            t += frame;
            if (group->alpha >= 1.f) peaked = true;
            if (peaked && group->alpha <= 0.f) return t;
        }
        return -1;
    }
    CanvasGroup* group = nullptr;
    FadeInOut* fade = nullptr;
};

TEST_F(FadeInOutTest, FadesInOverASecondHoldsThenFadesOutSlowly) {
    group->alpha = 0.3f;
    fade->StartFading();
    EXPECT_FLOAT_EQ(group->alpha, 0.f);
    Advance(0.5);
    EXPECT_NEAR(group->alpha, 0.5f, 0.05f);
    Advance(0.45);
    EXPECT_GT(group->alpha, 0.9f);
    Advance(0.5);  // past 1: holding at the last value, then 1
    EXPECT_GT(group->alpha, 0.95f);
    Advance(0.15);  // 1.6 s: the hold is over and the fade-out not yet begun
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
    // The fade-out takes a frame's time off every 0.06 s: a second later it is far from done.
    Advance(1.0);
    EXPECT_GT(group->alpha, 0.6f);
    EXPECT_LT(group->alpha, 1.f);
    Advance(4.0);
    EXPECT_FLOAT_EQ(group->alpha, 0.f);
    EXPECT_EQ(rt().runningRoutines(), 0);
}

TEST_F(FadeInOutTest, AFadeStartedWhileVisibleStartsAgainFromZero) {
    fade->StartFading();
    Advance(1.6);
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
    fade->StartFading();
    EXPECT_FLOAT_EQ(group->alpha, 0.f);
    EXPECT_EQ(rt().runningRoutines(), 2);  // the first run goes on beside the second
}

TEST_F(FadeInOutTest, FadeOutLengthFollowsTheFrameRate) {
    const double at60 = FadeLength(1.0 / 60.0);
    const double at30 = FadeLength(1.0 / 30.0);
    ASSERT_GT(at60, 0);
    ASSERT_GT(at30, 0);
    // About 1.6 s in and hold either way; the fade-out is about 4 s at 60 fps and 2 s at 30 fps.
    EXPECT_NEAR(at60, 5.6, 0.4);
    EXPECT_NEAR(at30, 3.6, 0.4);
}

}  // namespace
}  // namespace skyshift
