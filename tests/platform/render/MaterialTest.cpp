#include <gtest/gtest.h>

#include "platform/render/Catalog.h"
#include "platform/render/Renderers.h"
#include "support/Fixture.h"

namespace sky {
namespace {

class MaterialTest : public testing::Headless {
protected:
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(RenderCatalog::LoadText(R"({"textures": {"T1": {}, "T2": {}},
            "materials": {"Paint": {"color": "#ff0000", "mainTexture": "T1"}, "Sky": {"floats": {"_Exposure": 1}}}})",
                                            "test", rt().assets(), &err))
            << err;
        LoadJson(R"({"objects":[
          {"name":"Env","components":[{"type":"SceneSettings","skybox":"Sky"}]},
          {"name":"CarA","components":[{"type":"MeshRenderer","sharedMaterial":"Paint"}]},
          {"name":"CarB","components":[{"type":"MeshRenderer","mesh":1,"sharedMaterial":"Paint"}]}]})");
    }
};

TEST_F(MaterialTest, ARenderersOwnMaterialIsACopyThatLeavesTheSharedOneAlone) {
    auto& a = Get<MeshRenderer>("/CarA");
    auto& b = Get<MeshRenderer>("/CarB");
    auto shared = rt().assets().Find<Material>("Paint");
    EXPECT_EQ(a.sharedMaterial, shared);
    EXPECT_EQ(b.mesh, Mesh::Sphere);
    EXPECT_FALSE(a.hasOwnMaterial());
    EXPECT_EQ(a.drawnMaterial(), shared.get());

    Material& own = a.material();
    EXPECT_EQ(&own, &a.material());  // made once
    own.color = Color(0, 0, 1, 1);
    own.SetTexture("_MainTex", rt().assets().Find<Texture>("T2"));
    own.SetTextureOffset("_MainTex", {0.25f, 0});
    own.EnableKeyword("_EMISSION");
    EXPECT_EQ(a.drawnMaterial(), &own);

    // The shared material, and so every other renderer on it, is unchanged.
    EXPECT_EQ(shared->color, Color::Red());
    EXPECT_EQ(shared->mainTexture, rt().assets().Find<Texture>("T1"));
    EXPECT_EQ(shared->GetTextureOffset("_MainTex"), Vec2(0, 0));
    EXPECT_FALSE(shared->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(b.drawnMaterial(), shared.get());

    // Changing the shared material reaches every renderer still drawing it.
    b.sharedMaterial->SetColor("_Color", Color::White());
    EXPECT_EQ(b.drawnMaterial()->color, Color::White());
    EXPECT_EQ(a.drawnMaterial()->color, Color(0, 0, 1, 1));

    // A new shared material drops the copy.
    a.SetSharedMaterial(shared);
    EXPECT_FALSE(a.hasOwnMaterial());
}

TEST_F(MaterialTest, TheSkyMaterialIsTheScenesAndItsExposureIsANamedFloat) {
    Material* sky = RenderSettings::skybox();
    ASSERT_TRUE(sky);
    EXPECT_FLOAT_EQ(sky->GetFloat("_Exposure"), 1.f);
    sky->SetFloat("_Exposure", 8.f);  // a lightning flash
    EXPECT_FLOAT_EQ(rt().assets().Find<Material>("Sky")->GetFloat("_Exposure"), 8.f);
    EXPECT_FLOAT_EQ(sky->GetFloat("_Missing"), 0.f);
}

TEST_F(MaterialTest, TheMainCameraIsTheEnabledOneWithTheHighestDepth) {
    auto& a = Create("CamA").AddComponent<Camera>();
    auto& b = Create("CamB").AddComponent<Camera>();
    b.depth = 1;
    EXPECT_EQ(Camera::Main(rt()), &b);
    b.SetEnabled(false);
    EXPECT_EQ(Camera::Main(rt()), &a);
    a.gameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(rt()), nullptr);
}

}  // namespace
}  // namespace sky
