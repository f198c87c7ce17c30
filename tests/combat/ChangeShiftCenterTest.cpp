// The motorbike's centre-of-mass shift at standstill.
#include <gtest/gtest.h>

#include "combat/ChangeShiftCenter.h"
#include "platform/kits/BikePhysics.h"
#include "support/Fixture.h"

namespace skyshift {
namespace {

class ChangeShiftCenterTest : public sky::testing::Headless {};

TEST_F(ChangeShiftCenterTest, BelowSpeedOneTheShiftIsOneSidewaysOtherwiseZero) {
    Object& bike = Create("Bike");
    auto& physics = bike.AddComponent<BikePhysics>();
    physics.useControls = false;
    auto& shift = bike.AddComponent<ChangeShiftCenter>();
    Step();
    // The Step ran the component's start, which has to pick up the BikePhysics on the same object;
    // the shift is written through that reference.
    ASSERT_EQ(shift.bikeScript.get(), &physics);

    struct Case {
        float speed;
        Vec3 expected;
    };
    // The limit is on magnitude and is strict: 0.99 and -0.99 shift, 1 and -1 do not. The 0.5 case
    // follows two zeros, so the shift has to come back when the bike slows again.
    for (const Case& c : {Case{0.f, {1, 0, 0}}, Case{0.99f, {1, 0, 0}}, Case{-0.99f, {1, 0, 0}},
                          Case{1.f, {0, 0, 0}}, Case{-1.f, {0, 0, 0}}, Case{0.5f, {1, 0, 0}}}) {
        SCOPED_TRACE(c.speed);
        physics.speed = c.speed;
        shift.Update();
        EXPECT_EQ(physics.bikeSetting.shiftCenter, c.expected);
    }
}

}  // namespace
}  // namespace skyshift
