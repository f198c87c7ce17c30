// The console language itself: parsing, errors with line numbers, exit statuses.
#include <gtest/gtest.h>

#include "app/console/Script.h"
#include "e2e/E2E.h"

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
        // Input at a screen point, as the window gives it.
        {"pointer down at 266 279", true}, {"pointer up at 266.5 279 1", true}, {"pointer down at 266", false},
        {"pointer down at 1 2 -1", false}, {"drag at 10 20 -3 4", true}, {"drag at 10 20 -3 4 1", true},
        {"drag at 10 20 -3", false}, {"mouse 640 360 down", true}, {"mouse 640 360", false},
        {"mouse 640 360 sideways", false}, {"finger 10 20", true}, {"finger up", true}, {"finger 10", false},
        {"screen 1280 720", true}, {"screen 0 720", false}, {"screen 1280", false},
        // Input commands sharing a frame; nothing else may join them.
        {"axis Mouse X 0.5 ; hold Forward ; mouse 1 2 up", true}, {"tap PT07GamePlay.Pause;release Fire1", true},
        {"hold Forward ; wait 1", false}, {"hold Forward ;", false}, {"hold Forward ; dance", false},
        // A key of the store a recording started from.
        {R"(store {"key":"Coins","int":500})", true}, {R"(store {"key":"Volume","float":0.25})", true},
        {R"(store {"key":"Name","text":"a b"})", true}, {R"(store {"key":"Coins","int":5000000000})", false},
        {R"(store {"key":"Coins"})", false}, {R"(store {"key":"Coins","int":1,"text":"x"})", false},
        {"store Coins int 500", false}, {"run scene=MainMenu store=listed", true},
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

TEST(ConsoleScript, JsonInALineIsRefusedWhenNestedTooDeep) {
    const std::string deep = std::string(20000, '[') + std::string(20000, ']');
    std::string err;
    EXPECT_FALSE(ParseLine("store {\"key\":\"K\",\"int\":" + deep + "}", 1, &err));
    EXPECT_NE(err.find("usage: store"), std::string::npos) << err;
    // `set` takes a JSON value; one nested too deep is taken as the words it is, and refused by
    // the field (text into a number).
    e2e::Run run;
    ASSERT_TRUE(run.ok());
    EXPECT_EQ(run.Play("set Manager.enemyKilled " + deep + "\nscene\n"), 1);
    ASSERT_EQ(run.Events("error").size(), 1u);
    EXPECT_NE(run.Events("error")[0]["text"].get<std::string>().find("expected an integer, found text"),
              std::string::npos);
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

TEST(ConsoleScript, AJoinedLineIsOneCommandWithTheOthersTogetherAndTextKeepsItsSemicolons) {
    std::string err;
    auto c = ParseLine("axis Mouse X 0.5 ; hold Forward;pointer down at 10 20", 1, &err);
    ASSERT_TRUE(c) << err;
    EXPECT_EQ(c->name, "axis");
    EXPECT_EQ(c->args, (std::vector<std::string>{"Mouse X", "0.5"}));
    ASSERT_EQ(c->together.size(), 2u);
    EXPECT_EQ(c->together[0].name, "hold");
    EXPECT_EQ(c->together[1].args, (std::vector<std::string>{"down", "at", "10", "20"}));
    auto bad = ParseLine("hold Forward ; state", 2, &err);
    EXPECT_FALSE(bad);
    EXPECT_NE(err.find("\"state\" cannot share a frame"), std::string::npos) << err;
    auto text = ParseLine("pref set Name text a; b", 3, &err);
    ASSERT_TRUE(text) << err;
    EXPECT_EQ(text->args.back(), "a; b");
    EXPECT_TRUE(text->together.empty());
}

}  // namespace
}  // namespace skyshift::console
