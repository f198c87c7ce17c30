// A traffic wreck is thrown upward once, when it appears.
#include <gtest/gtest.h>

#include "combat/AddForceTraffic.h"
#include "platform/physics/Rigidbody.h"
#include "support/Fixture.h"

namespace skyshift {
namespace {

class AddForceTrafficTest : public sky::testing::Headless {};

TEST_F(AddForceTrafficTest, OneUpwardPushOfSixtyThousand) {
    LoadJson(
        R"({"objects":[{"name":"Wreck","components":[{"type":"Rigidbody","mass":1000,"useGravity":false},
        {"type":"AddForceTraffic"}]}]})");
    Step();
    auto& body = Get<Rigidbody>("/Wreck");
    Step(2);
    const float vy = body.velocity().y;
    // A force acts for one physics step of 0.02 s: 60000 * 0.02 / 1000.
    EXPECT_NEAR(vy, 1.2f, 0.05f);
    Step(30);
    EXPECT_NEAR(body.velocity().y, vy, 1e-3f) << "once, not every frame";
}

}  // namespace
}  // namespace skyshift
