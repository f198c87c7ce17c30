/*
 * Checks how catalogue JSON becomes textures, sprites, materials, sounds and fonts, and how
 * texture patterns become pixels. Loading is tried with good text into the runtime's own assets,
 * and with damaged text into an empty catalogue that must stay empty while the error names the
 * faulty place. The default catalogue is then searched for the names the game relies on, and a
 * scene is loaded that refers to them. The texture tests need no runtime: they set a pattern,
 * colours and size on a Texture and read pixels back.
 */
#include <gtest/gtest.h>

#include "platform/audio/AudioClip.h"
#include "platform/render/Assets.h"
#include "platform/render/Catalog.h"
#include "platform/render/Renderers.h"
#include "support/Fixture.h"

namespace sky {
namespace {

using Pixel = std::array<unsigned char, 4>;

class CatalogTest : public testing::Headless {};

TEST_F(CatalogTest, LoadsEveryKindAndResolvesTexturesByName) {
    std::string err;
    // DotSprite borrows the texture named Dots, while Own describes a pattern in place and gets a
    // texture made for it. Names are resolved across sections, so sprites and materials can refer
    // to anything in "textures".
    ASSERT_TRUE(RenderCatalog::LoadText(R"({
      "textures": {"Dots": {"pattern": "checks", "color": "#ff0000", "color2": [0, 0, 1, 1], "cells": 2, "width": 4, "height": 4}},
      "sprites": {"DotSprite": {"texture": "Dots", "tint": "#808080"}, "Own": {"pattern": "icon:star", "width": 8, "height": 8}},
      "materials": {"Car": {"color": "#00ff00", "mainTexture": "Dots", "textures": {"_Detail": "Dots"},
                            "floats": {"_Exposure": 1.5}, "colors": {"_Tint": "#ffffff"},
                            "keywords": ["_EMISSION"], "offsets": {"_MainTex": [0.5, 0]}}},
      "sounds": {"Click": {"synth": "click", "length": 0.1}},
      "fonts": {"Default": {"size": 32}}})",
                                        "test.json", rt().assets(), &err))
        << err;
    auto dots = rt().assets().Find<Texture>("Dots");
    ASSERT_TRUE(dots);
    auto car = rt().assets().Find<Material>("Car");
    ASSERT_TRUE(car);
    // Compares pointers: the material must share the very texture held in the catalogue, not an
    // equal copy of it.
    EXPECT_EQ(car->mainTexture, dots);
    EXPECT_EQ(car->GetTexture("_Detail"), dots);
    EXPECT_FLOAT_EQ(car->GetFloat("_Exposure"), 1.5f);
    EXPECT_TRUE(car->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(car->GetTextureOffset("_MainTex"), Vec2(0.5f, 0));
    EXPECT_EQ(rt().assets().Find<Sprite>("DotSprite")->texture, dots);
    EXPECT_EQ(rt().assets().Find<Sprite>("Own")->texture->pattern, "icon:star");
    EXPECT_FLOAT_EQ(rt().assets().Find<AudioClip>("Click")->length, 0.1f);
    EXPECT_EQ(rt().assets().Find<Font>("Default")->size, 32);
}

TEST_F(CatalogTest, ADamagedEntryIsNamedAndNothingOfTheFileIsLoaded) {
    struct Case {
        const char* json;
        const char* expected;
    };
    // An expected text is the path of the bad value, as section, entry and field, usually followed
    // by the reason. It is searched for inside the error, so further wording around it does no
    // harm.
    const Case cases[] = {
        {R"({"textures": {"A": {"pattern": "zigzag"}}})",
         "textures.A.pattern: no pattern \"zigzag\""},
        {R"({"textures": {"A": {"pattern": "icon:dragon"}}})",
         "textures.A.pattern: no pattern \"icon:dragon\""},
        {R"({"textures": {"A": {"pattern": 3}}})", "textures.A.pattern: expected text"},
        {R"({"textures": {"A": {"width": 0}}})", "textures.A.width: must be 1 to 4096"},
        {R"({"textures": {"A": {"width": "wide"}}})", "textures.A.width: expected a number"},
        {R"({"textures": {"A": {"colour": "#ffffff"}}})", "textures.A.colour: unknown field"},
        {R"({"textures": {"A": {"color": "red"}}})", "textures.A.color:"},
        {R"({"textures": {"A": [1, 2]}})", "textures.A: expected an object"},
        {R"({"sprites": {"S": {"texture": "Nope"}}})", "sprites.S.texture: no texture \"Nope\""},
        {R"({"sprites": {"S": {"texture": 5}}})", "sprites.S.texture: no texture 5"},
        {R"({"materials": {"M": {"mainTexture": "Nope"}}})",
         "materials.M.mainTexture: no texture \"Nope\""},
        {R"({"materials": {"M": {"floats": {"_Exposure": "high"}}}})",
         "materials.M.floats._Exposure: expected a number"},
        {R"({"materials": {"M": {"floats": 1}}})", "materials.M.floats: expected an object"},
        {R"({"materials": {"M": {"offsets": {"_MainTex": [0, "x"]}}}})",
         "materials.M.offsets._MainTex: expected [x, y]"},
        {R"({"materials": {"M": {"keywords": "_EMISSION"}}})",
         "materials.M.keywords: expected a list"},
        {R"({"sounds": {"C": {"synth": "kazoo"}}})", "sounds.C.synth: no synth \"kazoo\""},
        {R"({"sounds": {"C": {"volume": 3}}})", "sounds.C.volume: must be 0 to 1"},
        {R"({"fonts": {"F": {"size": -1}}})", "fonts.F.size: must be 1 to 512"},
        {R"({"shaders": {}})", "unknown section \"shaders\""},
        {R"({"materials": []})", "materials: expected an object"},
        {R"([1, 2])", "expected an object of sections"},
        {R"({"materials": {)", "not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // A new catalogue for each case, so that a size of 0 at the end speaks for this case
        // alone.
        AssetCatalog into;
        std::string err;
        // A good entry beside the bad one, so "nothing half loaded" is visible.
        std::string text = c.json;
        // Splices a valid font in before the closing brace: {"shaders": {}} becomes {"shaders":
        // {}, "fonts": {"Good": {"size": 10}}}. Text that is not a complete object is left as it
        // is, since the splice would alter the fault being tested, and so is text that already has
        // fonts, which would get the key twice.
        if (text.size() > 2 && text.front() == '{' && text.back() == '}' &&
            text.find("\"fonts\"") == std::string::npos)
            text = text.substr(0, text.size() - 1) + R"(, "fonts": {"Good": {"size": 10}}})";
        EXPECT_FALSE(RenderCatalog::LoadText(text, "catalog.json", into, &err));
        EXPECT_NE(err.find("catalog.json: "), std::string::npos) << err;
        EXPECT_NE(err.find(c.expected), std::string::npos) << err;
        EXPECT_EQ(into.size(), 0u);
    }
}

TEST_F(CatalogTest, EveryProblemOfAFileIsReportedAtOnce) {
    AssetCatalog into;
    std::string err;
    // Two entries are wrong in different ways. A loader that stopped at the first would name only
    // one of them.
    EXPECT_FALSE(RenderCatalog::LoadText(
        R"({"textures": {"A": {"pattern": "zigzag"}, "B": {"width": 0}}})", "c.json", into, &err));
    EXPECT_NE(err.find("textures.A.pattern"), std::string::npos) << err;
    EXPECT_NE(err.find("textures.B.width"), std::string::npos) << err;
}

TEST_F(CatalogTest, TheShippedCatalogueLoadsAndHoldsWhatTheGameNames) {
    std::string err;
    ASSERT_TRUE(RenderCatalog::LoadDefault(rt(), &err)) << err;
    auto& a = rt().assets();
    for (const char* m : {"Road", "Grass", "Mud", "Water", "Glass", "Building1", "Building2",
                          "Building3", "Building4"})
        EXPECT_TRUE(a.Find<Material>(m)) << m;
    // These are counts with a lower limit, so the catalogue may drop a few: 8 of the 9 paints are
    // enough, and 6 of the 8 tyres or stickers. A sticker counts only when a sprite and a texture
    // both carry its name.
    int paints = 0, tyres = 0, stickers = 0;
    for (const char* p :
         {"Red", "Blue", "Green", "Yellow", "Black", "White", "Orange", "Purple", "Silver"})
        paints += a.Find<Material>(std::string("Paint") + p) != nullptr;
    for (int i = 1; i <= 8; ++i) {
        tyres += a.Find<Texture>("Tyre" + std::to_string(i)) != nullptr;
        stickers += a.Find<Sprite>("Sticker" + std::to_string(i)) &&
                    a.Find<Texture>("Sticker" + std::to_string(i));
    }
    EXPECT_GE(paints, 8);
    EXPECT_GE(tyres, 6);
    EXPECT_GE(stickers, 6);
    auto sky = a.Find<Material>("Sky");
    ASSERT_TRUE(sky);
    // Asked before the value is read, to show that the material really sets the float and that the
    // 1 below is not just a fallback.
    EXPECT_TRUE(sky->HasFloat("_Exposure"));
    EXPECT_FLOAT_EQ(sky->GetFloat("_Exposure"), 1.f);
    for (const char* s : {"Click", "Typing", "Alarm", "Hit", "Explosion", "Unlock", "Engine"})
        EXPECT_TRUE(a.Find<AudioClip>(s)) << s;
    for (const char* s : {"Button", "Panel", "Lock", "IconCoin", "IconPause", "IconBack"})
        EXPECT_TRUE(a.Find<Sprite>(s)) << s;
    EXPECT_TRUE(a.Find<Font>("Default"));

    // A scene names them like any other asset.
    LoadJson(R"({"objects":[{"name":"Env","components":[{"type":"SceneSettings","skybox":"Sky"}]},
                            {"name":"Road","components":[{"type":"MeshRenderer","sharedMaterial":"Road"}]}]})");
    ASSERT_TRUE(RenderSettings::skybox());
    // The scene's skybox must be the same Material object that the catalogue holds, so a change
    // made to one is seen through the other.
    EXPECT_EQ(RenderSettings::skybox(), sky.get());
}

TEST_F(CatalogTest, AMissingFileIsAnError) {
    std::string err;
    AssetCatalog into;
    EXPECT_FALSE(RenderCatalog::LoadFile("/nonexistent/catalog.json", into, &err));
    EXPECT_NE(err.find("/nonexistent/catalog.json: cannot be read"), std::string::npos) << err;
}

// Texture patterns, pixel by pixel (rows from the bottom up; pixel centres sample the pattern).
Texture Make(const std::string& pattern, int w, int h, int cells = 2) {
    // The two colours are fixed to pure red and blue, so a pixel can be compared exactly. What
    // cells means depends on the pattern: bands for stripes, squares along a side for checks,
    // segments for a wheel.
    Texture t;
    t.pattern = pattern;
    t.color = Color::Red();
    t.color2 = Color(0, 0, 1, 1);
    t.width = w;
    t.height = h;
    t.cells = cells;
    return t;
}

TEST(TextureTest, PatternsProduceTheirPixels) {
    const Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    {
        auto t = Make("solid", 3, 2);
        ASSERT_EQ(t.pixels().size(), 3u * 2u * 4u);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(t.PixelAt(x, y), red);
    }
    {
        // The four pixel centres lie at u = 0.125, 0.375, 0.625 and 0.875. Times 2 bands, that
        // gives band 0, 0, 1, 1.
        auto t = Make("stripes", 4, 1, 2);  // two bands across u
        EXPECT_EQ(t.PixelAt(0, 0), red);
        EXPECT_EQ(t.PixelAt(1, 0), red);
        EXPECT_EQ(t.PixelAt(2, 0), blue);
        EXPECT_EQ(t.PixelAt(3, 0), blue);
    }
    {
        // Each square is 2 pixels wide. Pixel (2, 0) falls in square (1, 0), whose odd sum makes
        // it blue; pixel (3, 3) falls in square (1, 1), whose even sum makes it red.
        auto t = Make("checks", 4, 4, 2);
        EXPECT_EQ(t.PixelAt(0, 0), red);
        EXPECT_EQ(t.PixelAt(2, 0), blue);
        EXPECT_EQ(t.PixelAt(0, 2), blue);
        EXPECT_EQ(t.PixelAt(3, 3), red);
    }
    {
        auto t = Make("gradient", 1, 2);  // red at the bottom to blue at the top
        // The two centres sit at v = 0.25 and 0.75, so neither pixel is a pure colour. A straight
        // blend gives 191 red and 64 blue at the bottom, which add up to 255.
        const Pixel bottom = t.PixelAt(0, 0), top = t.PixelAt(0, 1);
        EXPECT_GT(bottom[0], top[0]);
        EXPECT_LT(bottom[2], top[2]);
        EXPECT_EQ(bottom[0] + bottom[2], 255);
    }
    {
        auto t = Make("frame", 6, 6, 1);
        EXPECT_EQ(t.PixelAt(0, 3), blue);
        EXPECT_EQ(t.PixelAt(5, 5), blue);
        EXPECT_EQ(t.PixelAt(2, 2), red);
        EXPECT_EQ(t.PixelAt(3, 3), red);
    }
    {
        // Two textures built separately must agree, so the noise cannot draw on shared or random
        // state. The limits below ask for between a quarter and three quarters of the 256 pixels
        // to be red.
        auto a = Make("noise", 16, 16), b = Make("noise", 16, 16);
        EXPECT_EQ(a.pixels(), b.pixels());  // the same on every run
        int reds = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) reds += a.PixelAt(x, y) == red;
        EXPECT_GT(reds, 64);
        EXPECT_LT(reds, 192);
    }
    {
        // Four segments, the first centred on the top (rows run from the bottom up): top and
        // bottom red, left and right blue, the corners clear.
        auto t = Make("wheel", 32, 32, 4);
        EXPECT_EQ(t.PixelAt(16, 28), red);
        EXPECT_EQ(t.PixelAt(16, 3), red);
        EXPECT_EQ(t.PixelAt(28, 16), blue);
        EXPECT_EQ(t.PixelAt(3, 16), blue);
        // A corner centre is about 21.9 pixels from the middle, outside a disc that can reach 16
        // at most. Only its alpha is checked.
        EXPECT_EQ(t.PixelAt(0, 0)[3], 0);
        EXPECT_EQ(t.PixelAt(31, 31)[3], 0);
    }
}

TEST(TextureTest, IconsDrawTheirShapeOnTheBackground) {
    const Pixel red{255, 0, 0, 255}, clear{0, 0, 0, 0};
    auto circle = Make("icon:circle", 32, 32);
    circle.color2 = Color::Clear();
    EXPECT_EQ(circle.PixelAt(16, 16), red);
    EXPECT_EQ(circle.PixelAt(0, 0), clear);
    auto ring = Make("icon:ring", 32, 32);
    EXPECT_NE(ring.PixelAt(16, 16), red);  // hollow
    EXPECT_EQ(ring.PixelAt(16, 29), red);
    // Every shape draws something and leaves some background.
    for (const char* shape : Texture::kIconShapes) {
        auto t = Make(std::string("icon:") + shape, 32, 32);
        int on = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) on += t.PixelAt(x, y) == red;
        EXPECT_GT(on, 20) << shape;
        EXPECT_LT(on, 32 * 32 - 20) << shape;
    }
}

TEST(TextureTest, ColoursAreClampedAndRounded) {
    Texture t;
    // 2 is clamped to 1 and gives 255, and -1 is clamped to 0. 0.5 gives 127.5, which rounds to
    // 128, where cutting off the fraction would give 127.
    t.color = Color(2.f, -1.f, 0.5f, 1.f);
    t.width = t.height = 1;
    EXPECT_EQ(t.PixelAt(0, 0), (Pixel{255, 0, 128, 255}));
}

}  // namespace
}  // namespace sky
