// A recorded command, written as a script line, reads back as the same command.
#include <gtest/gtest.h>

#include "app/console/Recorder.h"
#include "app/console/Script.h"

namespace skyshift::console {
namespace {

TEST(ReplayScript, RecordedLinesReadBackAsTheSameCommands) {
    const std::vector<Command> cases = {
        {"axis", {"Mouse X", "-0.250"}, 0},
        {"axis", {"Horizontal", "0.004"}, 0},
        {"tap", {"LevelController.OnClick", "3"}, 0},
        {"press", {"Fire2"}, 0},
        {"pref", {"set", "Name", "text", "two  words"}, 0},
        {"set", {"Timer.time", "12.5"}, 0},
        {"run", {"seed=3", "clock=2026-06-01T12:00:00", "store=fresh"}, 0},
        {"clock", {"+24"}, 0},
    };
    for (const auto& c : cases) {
        std::string err;
        auto back = ParseLine(Recorder::Line(c), 1, &err);
        ASSERT_TRUE(back) << Recorder::Line(c) << ": " << err;
        EXPECT_EQ(back->name, c.name);
        EXPECT_EQ(back->args, c.args) << Recorder::Line(c);
    }
    std::string err;
    EXPECT_FALSE(ParseLine("run seed", 1, &err));
    EXPECT_FALSE(ParseLine("run colour=red", 1, &err));
    EXPECT_FALSE(ParseLine("axis Mouse X", 1, &err));
}

}  // namespace
}  // namespace skyshift::console
