/*
 * Switches a hidden object on twice with stepped time, checking that it widens from nothing to its
 * full scale, then switches itself off and is left at zero width, ready for the next activation.
 */
#include <gtest/gtest.h>

#include "support/Fixture.h"
#include "ui_effects/ScaleIt.h"

namespace skyshift {
namespace {

class ScaleItTest : public sky::testing::Headless {};

TEST_F(ScaleItTest, PopsInOnEveryActivationAndHidesFourSecondsLater) {
    Object& o = Create("Pop");
    o.SetActive(false);
    o.transform().SetLocalScale(ScaleIt::kHidden);  // how the scenes hold it
    o.AddComponent<ScaleIt>();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        o.SetActive(true);
        Step();
        EXPECT_LT(o.transform().localScale().x, 0.3f);  // grows from zero width
        Advance(1.0);
        EXPECT_NEAR(glm::length(o.transform().localScale() - ScaleIt::kShown), 0.f, 1e-5f);
        // Brackets the hide time: 1.0 + 2.9 s stops just short of four seconds, and 0.15 s more
        // passes it.
        Advance(2.9);
        EXPECT_TRUE(o.activeSelf());
        Advance(0.15);
        EXPECT_FALSE(o.activeSelf());
        EXPECT_EQ(o.transform().localScale(), Vec3(0.f, 0.4f, 0.f));
    }
}

}  // namespace
}  // namespace skyshift
