/*
 * Scrolls a road texture for two seconds of stepped time and checks that the renderer's material
 * moves while the shared one stays put.
 */
#include <gtest/gtest.h>

#include "platform/core/Time.h"
#include "support/Fixture.h"
#include "ui_effects/TexRepeat.h"

namespace skyshift {
namespace {

class TexRepeatTest : public sky::testing::Headless {};

TEST_F(TexRepeatTest, ScrollsItsOwnCopyOfTheMainTextureWithGameTime) {
    auto shared = std::make_shared<Material>();
    Object& o = Create("Road");
    auto& mesh = o.AddComponent<MeshRenderer>();
    mesh.sharedMaterial = shared;
    o.AddComponent<TexRepeat>().speed = 0.5f;
    Advance(2.0);
    EXPECT_NEAR(mesh.material().GetTextureOffset("_MainTex").x, 0.5f * Time::time(), 1e-5f);
    // Speed 0.5 over 2 s gives 1.0; the tolerance of 0.02 allows 0.04 s of clock difference.
    EXPECT_NEAR(mesh.material().GetTextureOffset("_MainTex").x, 1.f, 0.02f);
    EXPECT_EQ(mesh.material().GetTextureOffset("_MainTex").y, 0.f);
    EXPECT_EQ(shared->GetTextureOffset("_MainTex"), Vec2(0, 0));
}

}  // namespace
}  // namespace skyshift
