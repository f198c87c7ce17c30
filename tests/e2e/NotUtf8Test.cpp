// Bytes that are not UTF-8, wherever a player or a script can put them: the game keeps the text
// as given, every event and log line stays valid UTF-8 JSON, and the run goes on.
#include <gtest/gtest.h>

#include "e2e/E2E.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"

namespace skyshift::e2e {
namespace {

// Every event line is valid UTF-8 and parses as JSON.
void ExpectUtf8Json(const std::string& events) {
    std::istringstream in(events);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        EXPECT_TRUE(sky::IsUtf8(line)) << "event " << n << ": " << line;
        EXPECT_TRUE(nlohmann::json::accept(line)) << "event " << n << ": " << line;
    }
    EXPECT_GT(n, 0);
}

TEST(NotUtf8, EveryCommandTakesAnyByteAndTheRunGoesOn) {
    // Each line is followed by `scene`: that it prints shows the run went on after the line.
    const std::vector<std::string> lines = {
        "load \xff",
        "tap \xff",
        "tap \xff 2",
        "inspect \xff",
        "inspect /\xff",
        "inspect Manager.\xfe",
        "set \xff 1",
        "set Manager.\xff 1",
        "set Manager.enemyKilled \xff",
        "kill \xff",
        "kill Enemy\xff 2",
        "goto \xff",
        "hold \xff",
        "press \xff",
        "release \xff",
        "axis \xff 1",
        "pointer down \xff",
        "drag \xff 1 1",
        "until-scene \xff 0.05",
        "\xff",
        "wait \xff",
        "pref get \xff",
        "clock set \xff",
        "run seed=\xff",
        // Other bytes that do not make UTF-8: an overlong '/', a surrogate, a cut sequence, a
        // code point past U+10FFFF, a lone continuation byte.
        "load \xc0\xaf",
        "load \xed\xa0\x80",
        "load \xe2\x82",
        "load \xf4\x90\x80\x80",
        "tap \x80",
    };
    e2e::Run run;
    ASSERT_TRUE(run.ok());
    std::string script;
    for (const auto& l : lines) script += l + "\nscene\n";
    std::istringstream in(script);
    EXPECT_EQ(run.console().RunStream(in, false), 2);  // the unknown command "\xff"
    ExpectUtf8Json(run.Dump());
    EXPECT_EQ(run.InspectedAll("scene").size(), lines.size());
    // The refusals quote the bytes, escaped: the reader sees which byte it was.
    bool quoted = false;
    for (auto& e : run.Events("error"))
        quoted = quoted || e["text"] == "load: no scene \"\\xFF\" in the build";
    EXPECT_TRUE(quoted) << run.Dump();
}

TEST(NotUtf8, StoredKeysAndTextsAreKeptAsGivenAndPrintedEscaped) {
    e2e::Run run;
    ASSERT_TRUE(run.ok());
    EXPECT_EQ(run.Play("pref set K\xff int 7\n"
                       "pref set K\xfe int 8\n"
                       "pref set Name text a\xff b\xc0\n"
                       "pref get K\xff\n"
                       "prefs\n"
                       "state\n"
                       "load MainMenu\n"
                       "until-scene MainMenu\n"
                       "state\n"),
              0)
        << run.Dump();
    ExpectUtf8Json(run.Dump());
    auto& store = run.host().store();
    EXPECT_EQ(store.GetInt("K\xff"), 7);
    EXPECT_EQ(store.GetInt("K\xfe"), 8);
    EXPECT_EQ(store.GetString("Name"), "a\xff b\xc0");
    const auto prefs = run.Inspected("prefs");
    EXPECT_EQ(prefs["K\\xFF"], 7);
    EXPECT_EQ(prefs["K\\xFE"], 8);  // two keys stay two keys
    EXPECT_EQ(prefs["Name"], "a\\xFF b\\xC0");
    EXPECT_EQ(run.Inspected("pref get K\\xFF"), 7);
    EXPECT_EQ(run.InspectedAll("state").size(), 2u);
}

TEST(NotUtf8, AScriptFileWithABadByteIsRefusedByLine) {
    e2e::Run run;
    ASSERT_TRUE(run.ok());
    EXPECT_EQ(run.Play("scene\nl\xf6\x61\x64 MainMenu\n"), 2);
    ExpectUtf8Json(run.Dump());
    const auto errors = run.Events("error");
    ASSERT_EQ(errors.size(), 1u) << run.Dump();
    EXPECT_EQ(errors[0]["line"], 2);
    EXPECT_EQ(errors[0]["text"], "unknown command \"l\\xF6ad\"");
}

TEST(NotUtf8, TheCheckKnowsUtf8FromTheFormsThatLookLikeIt) {
    struct Case {
        std::string text;
        bool utf8;
    };
    const Case cases[] = {
        {"plain", true},
        {"\xc3\xa9t\xc3\xa9", true},
        {"\xe2\x82\xac", true},
        {"\xf0\x9f\x9a\x97", true},
        {"\xf4\x8f\xbf\xbf", true},
        {"\xff", false},
        {"\x80", false},
        {"\xc0\xaf", false},
        {"\xe0\x80\xaf", false},
        {"\xed\xa0\x80", false},
        {"\xe2\x82", false},
        {"\xf4\x90\x80\x80", false},
        {"\xf5\x80\x80\x80", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sky::IsUtf8(c.text), c.utf8) << sky::ToUtf8(c.text);
        EXPECT_TRUE(sky::IsUtf8(sky::ToUtf8(c.text))) << sky::ToUtf8(c.text);
        if (c.utf8) {
            EXPECT_EQ(sky::ToUtf8(c.text), c.text);
        }
    }
    EXPECT_EQ(sky::ToUtf8("a\xe2\x82"
                          "b"),
              "a\\xE2\\x82b");
}

TEST(NotUtf8, LogLinesAreWrittenAsUtf8) {
    sky::log::Capture log;
    sky::log::Warn("no scene \"{}\"", "\xff\xfe ok \xe2\x82\xac");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "no scene \"\\xFF\\xFE ok \xe2\x82\xac\"");
}

}  // namespace
}  // namespace skyshift::e2e
