/*
 * Steps a headless runtime to check when the blink shows and hides a mesh, and that it ends when
 * there is none.
 */
#include <gtest/gtest.h>

#include "platform/render/Renderers.h"
#include "support/Fixture.h"
#include "ui_effects/BlinkEffect.h"

namespace skyshift {
namespace {

class BlinkEffectTest : public sky::testing::Headless {};

TEST_F(BlinkEffectTest, MeshIsVisibleTheFirstHalfOfEverySecond) {
    Object& o = Create("Beacon");
    auto& mesh = o.AddComponent<MeshRenderer>();
    // Starts hidden, so the first expected true proves the effect itself turns the mesh on.
    mesh.SetEnabled(false);
    o.AddComponent<BlinkEffect>();
    Step();
    // (time since the first frame, visible)
    const std::pair<double, bool> expected[] = {
        {0.25, true}, {0.75, false}, {1.25, true}, {1.75, false}, {2.25, true}};
    double now = 0;
    for (auto [t, visible] : expected) {
        // Advance takes a duration, not a time: from 0.25 to 0.75 it steps 0.5 s, 30 frames.
        Advance(t - now);
        now = t;
        EXPECT_EQ(mesh.enabled(), visible) << "at " << t << " s";
    }
}

TEST_F(BlinkEffectTest, WithoutAMeshTheBlinkStopsWithALogLine) {
    log::Capture logs;
    Create("Bare").AddComponent<BlinkEffect>();
    Advance(1.0);
    EXPECT_TRUE(logs.Contains("MeshRenderer"));
    EXPECT_EQ(rt().pendingInvokes(), 0);
}

}  // namespace
}  // namespace skyshift
