/*
 * Checks how LookAtTargetController turns an arrow toward a target, by measuring the angle left
 * between the arrow's forward axis and the target's direction. The tests cover a gradual turn, an
 * immediate one, and an arrow whose target was never set or has been destroyed.
 */
#include <gtest/gtest.h>

#include "gameplay/LookAtTargetController.h"
#include "platform/core/Registry.h"
#include "support/Fixture.h"

namespace skyshift {
namespace {

// Moves its object in the frame step, before the arrow's late step.
class ArrowTestMover : public Component {
    SKY_COMPONENT(ArrowTestMover)
public:
    Vec3 to{0, 0, 0};
    void Update() override { transform().SetPosition(to); }
};
SKY_REGISTER_COMPONENT(ArrowTestMover);

class LookAtTargetControllerTest : public sky::testing::Headless {
protected:
    LookAtTargetControllerTest() {
        target = &Create("Target");
        target->transform().SetPosition({10, 0, 0});
        arrow = &Create("Arrow");
        look = &arrow->AddComponent<LookAtTargetController>();
    }
    // Degrees between the arrow's nose and the direction to the target.
    float offBy() {
        const Vec3 to =
            glm::normalize(target->transform().position() - arrow->transform().position());
        // Rounding can push the dot product of two unit vectors just past 1, where acos returns
        // NaN, hence the clamp.
        return glm::degrees(
            std::acos(std::clamp(glm::dot(arrow->transform().forward(), to), -1.f, 1.f)));
    }
    Object* target = nullptr;
    Object* arrow = nullptr;
    LookAtTargetController* look = nullptr;
};

TEST_F(LookAtTargetControllerTest, SmoothTurnClosesAFrameTimesDampingShareEachFrame) {
    look->Target = target;
    ASSERT_NEAR(offBy(), 90.f, 1e-3f);
    Step(1, 1.0 / 60.0);
    // One frame of 1/60 s at damping 6 closes 6/60, a tenth of the angle, so 90 degrees become 81.
    EXPECT_NEAR(offBy(), 90.f * (1 - 6.f / 60.f), 0.05f);
    Advance(2.0);
    EXPECT_LT(offBy(), 0.5f);
}

TEST_F(LookAtTargetControllerTest, SnapTurnLooksStraightAtWhereTheTargetIsAfterTheFrameSteps) {
    look->Target = target;
    look->smooth = false;
    // The target moves during the measured frame itself, so an arrow that aimed at its old place,
    // (10, 0, 0), would fail the check.
    target->AddComponent<ArrowTestMover>().to = {-3, 4, -8};
    Step();
    EXPECT_LT(offBy(), 0.01f);
}

TEST_F(LookAtTargetControllerTest, WithoutATargetItStaysPut) {
    arrow->transform().SetEulerAngles({0, 45, 0});
    const Quat before = arrow->transform().rotation();
    Step(10);
    EXPECT_LT(math::Angle(before, arrow->transform().rotation()), 1e-3f);
    look->Target = target;
    rt().Destroy(*target);
    Step();  // the destroy takes effect at the end of this frame
    // Read only after the frame that removes the target, since the arrow may still turn during it.
    const Quat last = arrow->transform().rotation();
    Step(10);
    EXPECT_LT(math::Angle(last, arrow->transform().rotation()), 1e-3f);
}

}  // namespace
}  // namespace skyshift
