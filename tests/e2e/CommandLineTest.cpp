// The command line of both front-ends: what each option sets, help and version, and that every
// mistake is an error with the usage of the command it was made in.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace skyshift::cli {
namespace {

// What one call of Parse gave back, with the text it wrote to each of the two streams.
struct Args {
    Parsed p;
    std::string out, err;
};

// Takes the list by value so that the program name can go in front, where Parse expects it as in
// main. The array has no null after its last entry, so the count is what bounds it.
Args ParseArgs(std::vector<const char*> args) {
    args.insert(args.begin(), "skyshift");
    std::ostringstream out, err;
    Args r;
    r.p = Parse(static_cast<int>(args.size()), args.data(), out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

TEST(CommandLine, ConsoleOptionsKeepTheirMeaning) {
    const Args r = ParseArgs({"sim",
                              "--script",
                              "a.txt",
                              "--events",
                              "e.jsonl",
                              "--store",
                              "/tmp/p.db",
                              "--seed",
                              "7",
                              "--fps",
                              "30",
                              "--clock",
                              "2026-06-01T12:00:00",
                              "--garage",
                              "custom",
                              "--scene",
                              "MainMenu",
                              "--max-seconds",
                              "5",
                              "--record",
                              "r.replay",
                              "--assets",
                              "/a"});
    // Stops the test with the parser's own message before the options of a mode that was not
    // chosen are read.
    ASSERT_EQ(r.p.mode, Parsed::Mode::Sim) << r.err;
    const SimOptions& s = r.p.sim;
    EXPECT_EQ(s.script, "a.txt");
    EXPECT_EQ(s.events, "e.jsonl");
    EXPECT_EQ(s.host.store->string(), "/tmp/p.db");
    EXPECT_EQ(s.host.seed, 7u);
    // The flag tells a seed that was asked for from the default, which the number alone cannot do.
    EXPECT_TRUE(s.seedGiven);
    EXPECT_EQ(s.fps, 30);
    EXPECT_TRUE(s.fpsGiven);
    EXPECT_EQ(*s.host.clock, "2026-06-01T12:00:00");
    EXPECT_EQ(s.host.garage, "custom");
    EXPECT_EQ(s.host.startScene, "MainMenu");
    EXPECT_EQ(s.maxSeconds, 5);
    EXPECT_EQ(s.record, "r.replay");
    EXPECT_EQ(s.host.assets, "/a");

    // The defaults, in contrast to the values above: fps is 60 and not 30, and the store is an
    // empty optional and not a path.
    const Args d = ParseArgs({"sim", "--demo"});
    ASSERT_EQ(d.p.mode, Parsed::Mode::Sim);
    EXPECT_TRUE(d.p.sim.demo);
    EXPECT_FALSE(d.p.sim.seedGiven);
    EXPECT_FALSE(d.p.sim.host.store);
    EXPECT_EQ(d.p.sim.fps, 60);
    // Stands for no limit given. It cannot be confused with a user's value, since negative seconds
    // are refused.
    EXPECT_EQ(d.p.sim.maxSeconds, -1);
}

TEST(CommandLine, TheStatisticsQuestionIsAnsweredAllowOrDecline) {
    struct Case {
        const char* value;
        std::optional<int> consent;  // none: refused
    };
    // The answers become 1 and 2, and any other word is refused, the empty one included.
    for (const Case& c : {Case{"allow", 1}, Case{"decline", 2}, Case{"yes", std::nullopt},
                          Case{"", std::nullopt}}) {
        SCOPED_TRACE(c.value);
        const Args r = ParseArgs({"sim", "--consent", c.value});
        if (!c.consent) {
            EXPECT_EQ(r.p.mode, Parsed::Mode::Exit);
            EXPECT_EQ(r.p.status, 2);
            EXPECT_NE(r.err.find("--consent"), std::string::npos) << r.err;
            // A refused command line has no simulation options worth checking.
            continue;
        }
        ASSERT_EQ(r.p.mode, Parsed::Mode::Sim) << r.err;
        EXPECT_EQ(r.p.sim.host.consent, c.consent);
    }
    // No option leaves the optional empty, which is different from a refusal.
    EXPECT_FALSE(ParseArgs({"sim"}).p.sim.host.consent);  // without it the dialog asks
}

TEST(CommandLine, WindowOptionsKeepTheirMeaning) {
    const Args r = ParseArgs({"--size", "800x600", "--fullscreen", "--screenshot", "s.png",
                              "--scene", "GamePlay", "--seed", "3"});
    ASSERT_EQ(r.p.mode, Parsed::Mode::Window) << r.err;
    EXPECT_EQ(r.p.window.width, 800);
    EXPECT_EQ(r.p.window.height, 600);
    EXPECT_TRUE(r.p.window.fullscreen);
    // The frame count was not given, so it comes from --screenshot; with no options at all it is
    // 0, as checked at the end.
    EXPECT_EQ(r.p.window.frames, 120);  // a screenshot's default
    EXPECT_EQ(r.p.window.host.startScene, "GamePlay");
    EXPECT_TRUE(r.p.window.any);
    const Args none = ParseArgs({});
    EXPECT_EQ(none.p.mode, Parsed::Mode::Window);
    // Opening the window with no arguments is valid, and this flag is how the caller can tell.
    EXPECT_FALSE(none.p.window.any);
    EXPECT_EQ(none.p.window.frames, 0);
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
    const Args top = ParseArgs({"--help"});
    EXPECT_EQ(top.p.mode, Parsed::Mode::Exit);
    EXPECT_EQ(top.p.status, 0);
    EXPECT_TRUE(top.err.empty());
    for (const char* s : {"--size WxH", "--screenshot FILE", "--measure", "sim"})
        EXPECT_NE(top.out.find(s), std::string::npos) << s;
    // Each help text lists its own command's options: --autoplay is missing here, and --size is
    // missing from the help of sim.
    EXPECT_EQ(top.out.find("--autoplay"), std::string::npos);

    const Args sim = ParseArgs({"sim", "--help"});
    EXPECT_EQ(sim.p.status, 0);
    for (const char* s : {"Usage: skyshift sim", "--autoplay", "--max-seconds S", "--demo"})
        EXPECT_NE(sim.out.find(s), std::string::npos) << s;
    EXPECT_EQ(sim.out.find("--size"), std::string::npos);

    // The version text is compared whole, and must be the same with or without sim in front.
    for (auto args :
         {std::vector<const char*>{"--version"}, std::vector<const char*>{"sim", "--version"}}) {
        const Args v = ParseArgs(args);
        EXPECT_EQ(v.p.mode, Parsed::Mode::Exit);
        EXPECT_EQ(v.p.status, 0);
        EXPECT_EQ(v.out, "skyshift " SKYSHIFT_VERSION "\n");
    }
}

TEST(CommandLine, MistakesAreErrorsWithTheUsage) {
    // The second field is a piece of the expected message, not all of it, so the rest of the
    // wording can change freely.
    struct Case {
        std::vector<const char*> args;
        const char* says;
        const char* usage;  // whose usage follows
    };
    // The usage follows the command that was meant: --size before sim still gets the usage of sim,
    // while --autoplay without sim gets the window's. Numbers must be read to their end, so
    // 640x480junk is refused although it starts with a valid size.
    const std::vector<Case> cases = {
        {{"--no-such-option"}, "--no-such-option", "Usage: skyshift [OPTIONS]"},
        {{"stray"}, "stray", "Usage: skyshift [OPTIONS]"},
        {{"sim", "--no-such-option"}, "--no-such-option", "Usage: skyshift sim"},
        {{"sim", "stray"}, "stray", "Usage: skyshift sim"},
        {{"sim", "--fps", "0"},
         "--fps: needs a number from 1 to 1000, not 0",
         "Usage: skyshift sim"},
        {{"sim", "--fps"}, "--fps", "Usage: skyshift sim"},
        {{"sim", "--seed", "-1"}, "-1", "Usage: skyshift sim"},
        {{"sim", "--seed", "x"}, "--seed: needs a number from 0, not x", "Usage: skyshift sim"},
        {{"sim", "--clock", "tomorrow"},
         "--clock: needs YYYY-MM-DDTHH:MM:SS",
         "Usage: skyshift sim"},
        {{"sim", "--garage", "shed"},
         "--garage: is browse or custom, not shed",
         "Usage: skyshift sim"},
        {{"sim", "--max-seconds", "-2"}, "-2", "Usage: skyshift sim"},
        {{"sim", "--autoplay", "--demo"}, "--autoplay plays by itself", "Usage: skyshift sim"},
        {{"sim", "--size", "640x480"}, "--size", "Usage: skyshift sim"},
        {{"--size", "640x480", "sim"}, "--size is an option of the window", "Usage: skyshift sim"},
        {{"--size", "10x10"},
         "--size: needs WxH (64 to 16384 each), not 10x10",
         "Usage: skyshift [OPTIONS]"},
        {{"--size", "640x480junk"}, "not 640x480junk", "Usage: skyshift [OPTIONS]"},
        {{"--frames", "0"}, "--frames: needs a count from 1, not 0", "Usage: skyshift [OPTIONS]"},
        {{"--record", "r", "--screenshot", "s.png"},
         "no --screenshot with it",
         "Usage: skyshift [OPTIONS]"},
        {{"--autoplay"}, "--autoplay", "Usage: skyshift [OPTIONS]"},
    };
    for (const Case& c : cases) {
        const Args r = ParseArgs(c.args);
        // Names the case by its first two arguments, or by one where there is no second.
        SCOPED_TRACE(c.args[0] + std::string(" ") + (c.args.size() > 1 ? c.args[1] : ""));
        EXPECT_EQ(r.p.mode, Parsed::Mode::Exit);
        // Mistakes exit with 2 and write nothing to standard output, while help and version exit
        // with 0.
        EXPECT_EQ(r.p.status, 2);
        EXPECT_TRUE(r.out.empty());
        // Finding the text at position 0 means that the message starts with the program's name.
        EXPECT_EQ(r.err.rfind("skyshift: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.usage), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace skyshift::cli
