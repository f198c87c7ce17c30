// The settings' graphics quality: its three levels, what each draws, "auto" by the renderer, and a
// value that is none of them (a warning naming it, and what auto draws).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window/Quality.h"
#include "platform/core/Log.h"

namespace skyshift::window {
namespace {

TEST(Quality, EachLevelDrawsMoreThanTheOneBelow) {
    const Quality low = Quality::FromSetting("low"), medium = Quality::FromSetting("medium"),
                  high = Quality::FromSetting("high");
    EXPECT_EQ(low.shadowMap, 0);
    EXPECT_FALSE(low.details);
    EXPECT_GT(medium.shadowMap, 0);
    EXPECT_GT(high.shadowMap, medium.shadowMap);
    EXPECT_LT(low.drawDistance, medium.drawDistance);
    EXPECT_LT(medium.drawDistance, high.drawDistance);
    EXPECT_LT(low.rain, medium.rain);
    EXPECT_LT(medium.rain, high.rain);
    for (auto level : {Quality::Level::Low, Quality::Level::Medium, Quality::Level::High})
        EXPECT_EQ(Quality::Parse(Quality::Name(level)), level);
}

TEST(Quality, AnUnknownValueIsNamedInAWarningAndTheDefaultIsUsed) {
    std::vector<std::string> lines;
    const int id = sky::log::AddListener(
        [&](sky::log::Level, std::string_view text) { lines.emplace_back(text); });
    for (const char* bad : {"ultra", "", "Medium", "3"}) {
        lines.clear();
        const Quality q = Quality::FromSetting(bad);
        EXPECT_EQ(q.level, Quality::kDefault) << bad;
        ASSERT_EQ(lines.size(), 1u) << bad;
        EXPECT_NE(lines[0].find(std::string("\"") + bad + "\""), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(Quality::kSetting), std::string::npos) << lines[0];
    }
    sky::log::RemoveListener(id);
}

// "auto" (the default) draws at low where the processor draws every pixel, at medium on a
// graphics card; it is no fault, so it says nothing. A value that is none of the four draws at
// what auto would.
TEST(Quality, AutoDrawsAtLowOnASoftwareRendererAndMediumOnAGraphicsCard) {
    std::vector<std::string> lines;
    const int id = sky::log::AddListener(
        [&](sky::log::Level, std::string_view text) { lines.emplace_back(text); });
    struct Case {
        const char* setting;
        const char* renderer;
        Quality::Level expected;
        std::size_t warnings;
    };
    const Case cases[] = {
        {"auto", "llvmpipe (LLVM 15.0.6, 256 bits)", Quality::Level::Low, 0},
        {"auto", "softpipe", Quality::Level::Low, 0},
        {"auto", "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)",
         Quality::Level::Medium, 0},
        {"auto", "", Quality::Level::Medium, 0},
        {"high", "llvmpipe (LLVM 15.0.6, 256 bits)", Quality::Level::High, 0},
        {"ultra", "llvmpipe (LLVM 15.0.6, 256 bits)", Quality::Level::Low, 1},
    };
    for (const Case& c : cases) {
        lines.clear();
        EXPECT_EQ(Quality::FromSetting(c.setting, c.renderer).level, c.expected)
            << c.setting << " on " << c.renderer;
        EXPECT_EQ(lines.size(), c.warnings) << c.setting << " on " << c.renderer;
    }
    sky::log::RemoveListener(id);
}

}  // namespace
}  // namespace skyshift::window
