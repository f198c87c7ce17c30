// A recorded command, written as a script line, reads back as the same command.
#include <gtest/gtest.h>

#include "app/console/Recorder.h"
#include "app/console/Script.h"
#include "platform/core/Utf8.h"

namespace skyshift::console {
namespace {

// Each command is written by Recorder::Line and parsed again by ParseLine, then compared by name,
// arguments and the commands that share its line. No game runs, so a failure lies in the writing
// or the parsing.
TEST(ReplayScript, RecordedLinesReadBackAsTheSameCommands) {
    // Arguments with spaces matter here: "Mouse X" must come back as one argument, and "two
    // words" with both of its spaces.
    const std::vector<Command> cases = {
        {"axis", {"Mouse X", "-0.250"}, 0},
        {"axis", {"Horizontal", "0.004"}, 0},
        {"tap", {"LevelController.OnClick", "3"}, 0},
        {"press", {"Fire2"}, 0},
        {"pref", {"set", "Name", "text", "two  words"}, 0},
        {"set", {"Timer.time", "12.5"}, 0},
        {"run", {"seed=3", "clock=2026-06-01T12:00:00", "store=fresh"}, 0},
        {"clock", {"+24"}, 0},
        {"screen", {"1280", "720"}, 0},
        {"axis",
         {"Mouse Y", "1"},
         0,
         {{"hold", {"Forward"}, 0}, {"pointer", {"down", "at", "3", "4", "1"}, 0}}},
    };
    for (const auto& c : cases) {
        std::string err;
        auto back = ParseLine(Recorder::Line(c), 1, &err);
        ASSERT_TRUE(back) << Recorder::Line(c) << ": " << err;
        EXPECT_EQ(back->name, c.name);
        EXPECT_EQ(back->args, c.args) << Recorder::Line(c);
        // The sizes must match before the loop, which indexes back->together by the length of
        // c.together.
        ASSERT_EQ(back->together.size(), c.together.size()) << Recorder::Line(c);
        for (std::size_t k = 0; k < c.together.size(); ++k) {
            EXPECT_EQ(back->together[k].name, c.together[k].name);
            EXPECT_EQ(back->together[k].args, c.together[k].args);
        }
    }
    // Refused lines: a run setting with no '=', a setting name that is not known, and an axis
    // whose last word is no number.
    std::string err;
    EXPECT_FALSE(ParseLine("run seed", 1, &err));
    EXPECT_FALSE(ParseLine("run colour=red", 1, &err));
    EXPECT_FALSE(ParseLine("axis Mouse X", 1, &err));
}

TEST(ReplayScript, StoreLinesGiveBackEveryValueExactly) {
    using Entry = sky::PreferenceStore::Entry;
    using Type = sky::PreferenceStore::Type;
    // The extremes are the lowest 32-bit int, written as a subtraction because 2147483648 does not
    // fit an int, and the smallest normal float.
    const std::vector<Entry> cases = {
        {"Coins", Type::Int, -2147483647 - 1, 0, {}},
        {"Volume", Type::Float, 0, 0.1f, {}},
        {"Tiny", Type::Float, 0, 1.17549435e-38f, {}},
        {"Note", Type::Text, 0, 0, "# not a comment; \"quoted\"\nand a second line"},
        {"key with spaces #1", Type::Text, 0, 0, ""},
        // Bytes that are not UTF-8, in a key and in a text: the line stays UTF-8, the bytes come
        // back.
        {"Coins\xff", Type::Int, 7, 0, {}},
        {"Name", Type::Text, 0, 0,
         "a\xff\xc0\xaf"
         "b"},
        {"\xed\xa0\x80", Type::Text, 0, 0, "\xe2\x82"},
    };
    for (const auto& e : cases) {
        const std::string line = Recorder::StoreLine(e);
        // A script is read line by line, so a newline inside a text must be escaped or it would
        // split the entry in two.
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_TRUE(sky::IsUtf8(line)) << line;
        std::string err;
        auto c = ParseLine(line, 1, &err);
        ASSERT_TRUE(c) << line << ": " << err;
        // The key is argument 0 and the value argument 2.
        ASSERT_EQ(c->args.size(), 3u);
        EXPECT_EQ(c->args[0], e.key);
        if (e.type == Type::Int) {
            EXPECT_EQ(c->args[2], std::to_string(e.i));
        } else if (e.type == Type::Text) {
            EXPECT_EQ(c->args[2], e.s);
        } else {
            double v = 0;
            ASSERT_TRUE(ParseNumber(c->args[2], &v));
            // Equality is exact on purpose: "0.1" parses to a double that differs from 0.1f, but
            // narrowing it gives 0.1f again.
            EXPECT_EQ(static_cast<float>(v), e.f) << line;
        }
    }
}

}  // namespace
}  // namespace skyshift::console
