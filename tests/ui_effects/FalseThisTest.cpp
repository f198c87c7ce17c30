/*
 * Checks that an object hides itself after a delay that restarts on reactivation.
 */
#include <gtest/gtest.h>

#include "support/Fixture.h"
#include "ui_effects/FalseThis.h"

namespace skyshift {
namespace {

class FalseThisTest : public sky::testing::Headless {};

TEST_F(FalseThisTest, HidesItsObjectFourSecondsAfterEachActivation) {
    Object& o = Create("Note");
    o.AddComponent<FalseThis>();
    // 3.95 s is 237 frames and 0.1 s six more, bracketing the four-second mark at frame 240.
    Advance(3.95);
    EXPECT_TRUE(o.activeSelf());
    Advance(0.1);
    EXPECT_FALSE(o.activeSelf());
    o.SetActive(true);
    Advance(3.95);
    EXPECT_TRUE(o.activeSelf());
    Advance(0.1);
    EXPECT_FALSE(o.activeSelf());
}

}  // namespace
}  // namespace skyshift
