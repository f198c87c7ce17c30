#include <gtest/gtest.h>

#include "platform/kits/FlightModel.h"
#include "platform/physics/Rigidbody.h"
#include "support/Fixture.h"

namespace sky {
namespace {

class FlightModelTest : public testing::Headless {
protected:
    static constexpr float kDt = 1.f / 60.f;
    FlightModel& Plane(const Vec3& at = {0, 50, 0}, const Vec3& euler = {0, 0, 0},
                       bool body = true) {
        Object& o = Create("Plane");
        o.transform().SetPosition(at);
        o.transform().SetEulerAngles(euler);
        if (body) o.AddComponent<Rigidbody>().useGravity = false;
        auto& f = o.AddComponent<FlightModel>();
        Step(1, kDt);  // started; the controls now read a frame time of 1/60 s
        return f;
    }
};

TEST_F(FlightModelTest, AxisControlIsAClampedLerpTowardTheLimitedInputTimesTheRate) {
    auto& f = Plane();
    f.rollRate = 10;
    f.pitchRate = 4;
    f.limitX = 1;
    f.limitY = 0.5f;
    f.AxisControl({2, -3});  // both beyond their limits
    EXPECT_NEAR(f.roll, 10.f * kDt, 1e-5f);
    EXPECT_NEAR(f.pitch, -0.5f * 4.f * kDt, 1e-5f);
    const float r1 = f.roll;
    f.AxisControl({2, -3});
    EXPECT_NEAR(f.roll, r1 + (10.f - r1) * kDt, 1e-5f);
}

TEST_F(FlightModelTest, SimpleControlGivesLimitYTheValueOfLimitXAndItKeepsIt) {
    auto& f = Plane();
    f.limitX = 0.4f;
    f.limitY = 1.f;
    f.pitchRate = 6;
    f.simpleControl = true;
    f.AxisControl({0, 1});
    EXPECT_FLOAT_EQ(f.limitY, 0.4f);
    EXPECT_NEAR(f.pitch, 0.4f * 6.f * kDt, 1e-5f);
    f.simpleControl = false;
    f.AxisControl({0, 1});
    EXPECT_FLOAT_EQ(f.limitY, 0.4f);
}

TEST_F(FlightModelTest, TurnAddsAndSpeedUpIgnoresNegativeAndClampsTheLerp) {
    auto& f = Plane();
    f.yawRate = 60;
    f.maxSpeed = 40;
    f.TurnControl(0.5f);
    EXPECT_NEAR(f.yaw, 0.5f * kDt * 60.f, 1e-5f);
    f.SpeedUp(-1);
    EXPECT_EQ(f.throttleSpeed, 0.f);
    f.SpeedUp(0.5f);
    EXPECT_NEAR(f.throttleSpeed, 40.f * (0.5f * 14.f * kDt), 1e-4f);
    f.SpeedUp(10);  // 10 x 14 / 60 > 1: the lerp stops at the maximum
    EXPECT_FLOAT_EQ(f.throttleSpeed, 40.f);
}

// The ceiling holds a climb, never a dive: an aircraft that reached height 150 used to fly level
// there for good, whatever the stick said.
TEST_F(FlightModelTest, TheCeilingHoldsAClimbButNotADive) {
    struct Case {
        const char* what;
        float height;
        float noseUp;     // degrees above the horizon (negative: diving)
        float maxHeight;  // the highest it may reach in 3 s
        bool descends;    // at least 10 below the start after 3 s
    };
    constexpr float kStep = 0.02f, kCruise = 15.f;
    // The throttle rises toward the cruise speed: at most twice the cruise speed in all.
    const float oneStep = 2.f * kCruise * kStep;
    const Case cases[] = {
        {"below the ceiling a climb climbs to it", 140.f, 30.f, 150.f + oneStep, false},
        {"level at the ceiling stays at it", 150.f, 0.f, 150.f, false},
        {"climbing at the ceiling is held", 150.f, 30.f, 150.f, false},
        {"climbing above the ceiling is held", 170.f, 30.f, 170.f, false},
        {"a dive from the ceiling descends", 150.f, -30.f, 150.f, true},
        {"a dive from above the ceiling descends", 170.f, -30.f, 170.f, true},
    };
    for (const Case& c : cases) {
        auto& f = Plane({0, c.height, 0}, {-c.noseUp, 0, 0});
        f.rotationRate = 0;
        f.cruiseSpeed = kCruise;
        f.throttleSpeed = 0;
        float hi = c.height;
        for (int i = 0; i < 150; ++i) {
            Step(1, kStep);
            hi = std::max(hi, f.transform().position().y);
        }
        const float end = f.transform().position().y;
        EXPECT_LE(hi, c.maxHeight + 1e-3f) << c.what;
        if (c.descends) {
            EXPECT_LT(end, c.height - 10.f) << c.what;
        } else {
            EXPECT_GE(end, std::min(c.height, 150.f) - 1e-3f) << c.what;
        }
        // Holding the climb takes only the vertical part away; a dive keeps its angle.
        const Vec3 v = (*f.GetComponent<Rigidbody>()).velocity();
        const float ground = glm::length(Vec2(v.x, v.z));
        EXPECT_GT(ground, kCruise * 0.8f) << c.what;
        if (c.descends) {
            EXPECT_NEAR(v.y / ground, -std::tan(glm::radians(30.f)), 1e-3f) << c.what;
        } else if (c.height >= 150.f || end >= 150.f) {
            EXPECT_EQ(v.y, 0.f) << c.what;
        }
        rt().Destroy(f.gameObject());
        Step(1, 0);
    }
}

TEST_F(FlightModelTest, DirectVelocitySetsItBlendingMovesByStepTimesDamping) {
    for (bool direct : {true, false}) {
        auto& f = Plane();
        f.directVelocity = direct;
        f.damping = 5;
        f.cruiseSpeed = 20;
        Step(1, 0.02);
        const float vz = (*f.GetComponent<Rigidbody>()).velocity().z;
        // The throttle starts at 0 and the step commands cruise + throttle = 20 along the nose.
        EXPECT_NEAR(vz, direct ? 20.f : 20.f * 0.02f * 5.f, 1e-3f) << direct;
        rt().Destroy(f.gameObject());
        Step(1, 0);
    }
}

TEST_F(FlightModelTest, YawAndThrottleDecayEachStep) {
    auto& f = Plane();
    f.yaw = 10;
    f.throttleSpeed = 20;
    f.cruiseSpeed = 5;
    Step(1, 0.02);
    EXPECT_NEAR(f.yaw, 10.f * (1 - 0.02f), 1e-4f);
    EXPECT_NEAR(f.throttleSpeed, 20.f + (5.f - 20.f) * 0.02f, 1e-4f);
    // The step used the throttle before its decay.
    EXPECT_NEAR(glm::length(f.commandedVelocity()), 25.f, 1e-3f);
}

TEST_F(FlightModelTest, StepTurnsTheTargetByMinusPitchYawMinusRoll) {
    auto& f = Plane({0, 50, 0}, {0, 0, 0}, false);
    f.rotationRate = 1000;  // follow at once
    f.pitch = 10;
    Step(1, 0.02);
    EXPECT_GT(f.transform().forward().y, 0.1f);  // -pitch about X lifts the nose
    f.pitch = 0;
    f.yaw = 10;
    f.targetRotation = Quat(1, 0, 0, 0);
    f.transform().SetRotation(Quat(1, 0, 0, 0));
    Step(1, 0.02);
    EXPECT_GT(f.transform().forward().x, 0.1f);  // yaw turns right
}

// A paused mission makes the aircraft's body kinematic: it stays where it is (it used to fly on
// through the ground and the buildings, its transform moved with no collision at all).
TEST_F(FlightModelTest, AKinematicBodyIsFrozenAndOnlyNoBodyFliesTheTransform) {
    FlightModel& frozen = Plane({0, 50, 0});
    frozen.cruiseSpeed = 30;
    frozen.pitch = 2;
    frozen.GetComponent<Rigidbody>()->isKinematic = true;
    const Quat facing = frozen.transform().rotation();
    Step(30, kDt);
    EXPECT_EQ(frozen.transform().position(), Vec3(0, 50, 0));
    EXPECT_EQ(frozen.transform().rotation(), facing);
    FlightModel& bare = Plane({0, 50, 100}, {0, 0, 0}, false);
    bare.cruiseSpeed = 30;
    Step(30, kDt);
    EXPECT_GT(bare.transform().position().z, 110.f);
}

TEST_F(FlightModelTest, AutopilotFliesTowardItsTargetPoint) {
    auto& f = Plane({0, 50, 0});
    f.autoPilot = true;
    f.autoTarget = {200, 50, 0};
    f.cruiseSpeed = 20;
    Advance(3.0);
    EXPECT_GT(f.transform().forward().x, 0.9f);
    EXPECT_GT(f.transform().position().x, 10.f);
}

}  // namespace
}  // namespace sky
