// The settings' graphics quality: its three names, what each draws, and a value that is none of
// them (a warning naming it, and the default).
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

}  // namespace
}  // namespace skyshift::window
