// The console language itself: parsing, errors with line numbers, exit statuses.
#include <gtest/gtest.h>

#include "app/console/Script.h"

namespace skyshift::console {
namespace {

TEST(ConsoleScript, ParsesEveryCommandFormAndRejectsBadArguments) {
    struct Case {
        const char* line;
        bool ok;
    };
    const Case cases[] = {
        {"wait 2.5", true},        {"wait -1", false},          {"wait", false},
        {"frames 10", true},       {"frames x", false},         {"until-scene GamePlay", true},
        {"until-scene GamePlay 12", true}, {"tap PT07GamePlay.Pause", true}, {"tap LevelController.LevelSelect 3", true},
        {"tap X.Y z", false},      {"pointer down MyTouchPad", true}, {"pointer sideways X", false},
        {"drag MyTouchPad 10 -5", true}, {"drag MyTouchPad 10", false}, {"touch", true}, {"touch 100 200", true},
        {"touch 100", false},      {"axis Horizontal -1", true}, {"axis Horizontal", false},
        {"hold Fire1", true},      {"release Fire1", true},     {"press C", true},
        {"clock +24", true},       {"clock -48", true},         {"clock 24", false},
        {"clock set 2026-12-23T10:00:00", true}, {"clock set 2026-02-30T10:00:00", false},
        {"pref set Coins int 500", true}, {"pref set Coins int 5.5", false}, {"pref set Volume float 0.5", true},
        {"pref set TimeString text 638 123", true}, {"pref set Coins long 1", false}, {"pref get Coins", true},
        {"prefs", true},           {"prefs now", false},        {"inspect Manager", true},
        {"set Timer.timeLeft 5", true}, {"set Timer.timeLeft", false}, {"load MainMenu", true},
        {"scene", true},           {"quit", true},              {"kill Enemy", true}, {"kill Enemy 3", true},
        {"kill Enemy 0", false},   {"hurt 100", true},          {"hurt -5", false}, {"goto Finish", true},
        {"state", true},           {"dance", false},
    };
    for (const auto& c : cases) {
        std::string err;
        auto cmd = ParseLine(c.line, 7, &err);
        EXPECT_EQ(cmd.has_value(), c.ok) << c.line << ": " << err;
        if (!c.ok) {
            EXPECT_FALSE(err.empty()) << c.line;
        }
    }
}

TEST(ConsoleScript, CommentsAndBlankLinesAreNotCommandsAndTextKeepsItsSpaces) {
    std::string err;
    EXPECT_FALSE(ParseLine("   # just a note", 1, &err));
    EXPECT_TRUE(err.empty());
    EXPECT_FALSE(ParseLine("", 2, &err));
    EXPECT_TRUE(err.empty());
    auto c = ParseLine("wait 1  # a second", 3, &err);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->args, std::vector<std::string>{"1"});
    auto t = ParseLine("pref set Name text two  words", 4, &err);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->args.back(), "two  words");
}

}  // namespace
}  // namespace skyshift::console
