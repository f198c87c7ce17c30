/*
 * Samples Evaluate(ease, t) and compares the results with numbers worked out beforehand. One test
 * holds each listed curve to the same contract at and beyond both ends, one pins single points
 * along some of the curves, and one scans the back and elastic curves for how far they leave the
 * range from 0 to 1. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "platform/tween/Easing.h"

namespace sky {
namespace {

// Kept by hand: a curve added to Ease but not here skips the checks at the ends.
constexpr Ease kAll[] = {Ease::Linear,     Ease::InSine,     Ease::OutSine,    Ease::InOutSine,
                         Ease::InQuad,     Ease::OutQuad,    Ease::InOutQuad,  Ease::InCubic,
                         Ease::OutCubic,   Ease::InOutCubic, Ease::InQuart,    Ease::OutQuart,
                         Ease::InOutQuart, Ease::InQuint,    Ease::OutQuint,   Ease::InOutQuint,
                         Ease::InExpo,     Ease::OutExpo,    Ease::InOutExpo,  Ease::InCirc,
                         Ease::OutCirc,    Ease::InOutCirc,  Ease::InBack,     Ease::OutBack,
                         Ease::InOutBack,  Ease::InElastic,  Ease::OutElastic, Ease::InOutElastic,
                         Ease::InBounce,   Ease::OutBounce,  Ease::InOutBounce};

TEST(Easing, EveryCurveRunsFromZeroToOneAndClampsOutside) {
    for (Ease e : kAll) {
        // Exact, with no tolerance: the usual exponential formula gives 2^-10 at 0, so the ends
        // must come out as 0 and 1 themselves.
        EXPECT_EQ(Evaluate(e, 0), 0.f) << static_cast<int>(e);
        EXPECT_EQ(Evaluate(e, 1), 1.f) << static_cast<int>(e);
        EXPECT_EQ(Evaluate(e, -0.5f), 0.f) << static_cast<int>(e);
        EXPECT_EQ(Evaluate(e, 7), 1.f) << static_cast<int>(e);
        // InCirc is the steepest here: 1 - sqrt(1 - 0.999 * 0.999) is about 0.955, just inside the
        // tolerance.
        EXPECT_NEAR(Evaluate(e, 0.999f), 1.f, 0.05f)
            << "continuous at the end: " << static_cast<int>(e);
    }
}

TEST(Easing, CurveShapesAtAFewPoints) {
    struct Point {
        Ease ease;
        float t, expected;
    };
    // An In curve mirrors its Out curve, In(t) = 1 - Out(1 - t): OutBounce(0.5) is 0.765625, hence
    // 0.234375 for InBounce.
    const Point points[] = {
        {Ease::Linear, 0.25f, 0.25f},      {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},      {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},     {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.5f, 0.5f},    {Ease::OutSine, 0.5f, 0.70711f},
        {Ease::InExpo, 0.5f, 0.03125f},    {Ease::OutCirc, 0.5f, 0.86603f},
        {Ease::OutBounce, 1 / 2.75f, 1.f}, {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::OutBack, 0.5f, 1.0876975f},  // overshoots past the target
        {Ease::InBack, 0.5f, -0.0876975f},  // pulls back before setting off
        {Ease::OutElastic, 0.1f, 1.25f},    // springs past the target
    };
    for (const auto& p : points)
        EXPECT_NEAR(Evaluate(p.ease, p.t), p.expected, 1e-4)
            << static_cast<int>(p.ease) << " at " << p.t;
}

TEST(Easing, BackAndElasticLeaveTheRangeTheWayTheGameReliesOn) {
    // Each start value fails its check below unless a sample moves it.
    float maxOutBack = 0, minInBack = 0, maxOutElastic = 0, minOutElastic = 2;
    for (int i = 1; i < 100; ++i) {
        const float t = static_cast<float>(i) / 100;
        maxOutBack = std::max(maxOutBack, Evaluate(Ease::OutBack, t));
        minInBack = std::min(minInBack, Evaluate(Ease::InBack, t));
        const float el = Evaluate(Ease::OutElastic, t);
        maxOutElastic = std::max(maxOutElastic, el);
        // The curve climbs from 0, so early samples lie below 1 anyway; only later ones can show a
        // swing back.
        if (t > 0.2f) minOutElastic = std::min(minOutElastic, el);
    }
    EXPECT_NEAR(maxOutBack, 1.1f, 0.01f);  // about 10% overshoot
    EXPECT_NEAR(minInBack, -0.1f, 0.01f);  // about 10% undershoot
    EXPECT_GT(maxOutElastic, 1.2f);
    EXPECT_LT(minOutElastic, 1.f);  // and swings back below the target
}

}  // namespace
}  // namespace sky
