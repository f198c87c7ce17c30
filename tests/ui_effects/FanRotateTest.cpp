#include <gtest/gtest.h>

#include "support/Fixture.h"
#include "ui_effects/FanRotate.h"

namespace skyshift {
namespace {

class FanRotateTest : public sky::testing::Headless {};

TEST_F(FanRotateTest, TurnsAFixedAngleAboutItsOwnAxisEveryFrame) {
    // (axis, the local axis that must stay put)
    const std::pair<int, Vec3> cases[] = {
        {0, math::Right}, {1, math::Up}, {2, math::Forward}, {7, math::Right}};
    for (auto [axis, pivot] : cases) {
        SCOPED_TRACE(axis);
        Object& fan = Create("Fan");
        fan.transform().SetEulerAngles(
            {0, 30, 0});  // tilted, so the turn must be about its own axis
        const Quat start = fan.transform().rotation();
        const Vec3 pivotWorld = start * pivot;
        auto& f = fan.AddComponent<FanRotate>();
        f.speed = 2;
        f.RotateAxis = static_cast<Axis>(axis);
        Step(30, 1.0 / 60.0);
        EXPECT_NEAR(math::Angle(start, fan.transform().rotation()), 60.f, 0.05f);
        const Vec3 after = fan.transform().rotation() * pivot;
        EXPECT_NEAR(glm::length(after - pivotWorld), 0.f, 1e-4f);
        Step(30, 1.0 / 30.0);  // same frames, half the rate: same angle
        EXPECT_NEAR(math::Angle(start, fan.transform().rotation()), 120.f, 0.05f);
        rt().Destroy(fan);
        Step();
    }
}

}  // namespace
}  // namespace skyshift
