// Spatial conventions: Y up, Z forward, X right; Euler degrees applied Z, then X, then Y.
#include <gtest/gtest.h>

#include "support/Fixture.h"

namespace sky {
namespace {

void ExpectVec(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

TEST(TransformConventions, EulerAxesAndOrder) {
    struct Case {
        Vec3 euler;
        Vec3 axis;
        Vec3 expected;
        const char* what;
    };
    const Case cases[] = {
        {{0, 90, 0}, math::Forward, {1, 0, 0}, "yaw +90 turns forward to the right"},
        {{90, 0, 0}, math::Forward, {0, -1, 0}, "pitch +90 tips forward down"},
        {{0, 0, 90}, math::Right, {0, 1, 0}, "roll +90 lifts right up"},
        {{0, 0, 0}, math::Up, {0, 1, 0}, "identity"},
    };
    for (const auto& c : cases) ExpectVec(math::Euler(c.euler) * c.axis, c.expected, c.what);

    // Z, then X, then Y: rotating step by step in that order gives the same vector.
    const Vec3 e{30, 40, 50};
    const Vec3 v{0.3f, -0.2f, 0.9f};
    Vec3 stepwise = glm::angleAxis(glm::radians(e.z), math::Forward) * v;
    stepwise = glm::angleAxis(glm::radians(e.x), math::Right) * stepwise;
    stepwise = glm::angleAxis(glm::radians(e.y), math::Up) * stepwise;
    ExpectVec(math::Euler(e) * v, stepwise, "Z then X then Y");

    // Angles read back in [0, 360).
    ExpectVec(math::EulerAngles(math::Euler(e)), e, "round trip");
    ExpectVec(math::EulerAngles(math::Euler({-10, -90, 0})), {350, 270, 0}, "negative angles wrap");
}

TEST(TransformConventions, LookAtAndAxes) {
    Runtime rt;
    Object& o = rt.CreateObject("Eye");
    o.transform().SetPosition({1, 0, 0});
    o.transform().LookAt(Vec3(11, 0, 0));
    ExpectVec(o.transform().forward(), {1, 0, 0}, "looks at the target");
    ExpectVec(o.transform().up(), {0, 1, 0}, "keeps Y up");
    ExpectVec(o.transform().right(), {0, 0, -1}, "right follows");
    EXPECT_NEAR(o.transform().eulerAngles().y, 90, 1e-3);
    o.transform().LookAt(Vec3(1, -10, 10));
    EXPECT_NEAR(o.transform().eulerAngles().x, 45, 1e-3);  // looking down is a positive pitch
    o.transform().LookAt(Vec3(1, 10, 0));                  // straight up: still a valid rotation
    ExpectVec(o.transform().forward(), {0, 1, 0}, "straight up");
}

TEST(TransformConventions, LocalAndWorldThroughParents) {
    Runtime rt;
    Object& parent = rt.CreateObject("P");
    Object& child = rt.CreateObject("C", &parent);
    parent.transform().SetPosition({1, 0, 0});
    parent.transform().SetEulerAngles({0, 90, 0});
    parent.transform().SetLocalScale({2, 2, 2});
    child.transform().SetLocalPosition({0, 0, 1});
    ExpectVec(child.transform().position(), {3, 0, 0}, "parent's turn and scale apply");
    ExpectVec(child.transform().forward(), {1, 0, 0}, "rotation inherited");
    child.transform().Translate({0, 0, 1});  // own space: along its forward, in world units
    ExpectVec(child.transform().position(), {4, 0, 0}, "translate self");
    child.transform().Translate({0, 0, 1}, Space::World);
    ExpectVec(child.transform().position(), {4, 0, 1}, "translate world");
    child.transform().SetPosition({0, 5, 0});
    ExpectVec(child.transform().position(), {0, 5, 0}, "set world position under a parent");
    child.SetParent(nullptr);  // world position stays
    ExpectVec(child.transform().localPosition(), {0, 5, 0}, "unparented keeps world position");
    ExpectVec(child.transform().lossyScale(), {2, 2, 2}, "and world scale");
    EXPECT_THROW(parent.SetParent(&parent), MissingReference);
}

TEST(TransformConventions, SlerpIsClampedAndTakesTheShortWay) {
    const Quat a = math::Euler({0, 0, 0});
    const Quat b = math::Euler({0, 90, 0});
    EXPECT_NEAR(math::EulerAngles(math::Slerp(a, b, 0.5f)).y, 45, 1e-3);
    EXPECT_NEAR(math::EulerAngles(math::Slerp(a, b, 2.f)).y, 90, 1e-3);
    EXPECT_NEAR(math::Angle(a, b), 90, 1e-3);
}

}  // namespace
}  // namespace sky
