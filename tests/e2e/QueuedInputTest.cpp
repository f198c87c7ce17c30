// Input a front-end queues for its own frames (the window does), recorded and replayed: the
// commands of one frame share a script line, and the replay ends in the same state.
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "app/console/Recorder.h"
#include "app/console/Script.h"
#include "e2e/E2E.h"

namespace skyshift::e2e {
namespace {

namespace fs = std::filesystem;
using console::Command;

std::vector<std::string> ScriptLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#' && line.rfind("run ", 0) != 0) out.push_back(line);
    return out;
}

// Records the run into `script` from here on.
void StartRecording(e2e::Run& run, console::Recorder& rec, const fs::path& script) {
    ASSERT_TRUE(run.ok());
    std::string err;
    ASSERT_TRUE(rec.Open(script, &err)) << err;
    rec.Attach(run.console(), run.host().startStore());
}

// The state a fresh game reaches playing the recording `script` (empty when the replay fails).
nlohmann::json ReplayedState(const fs::path& script) {
    e2e::Run replay;
    if (!replay.ok()) {
        ADD_FAILURE() << "the replay's game did not start";
        return {};
    }
    std::ifstream in(script);
    std::stringstream text;
    text << in.rdbuf();
    if (replay.Play(text.str()) != 0) {
        ADD_FAILURE() << replay.Dump();
        return {};
    }
    return replay.Inspected("state");
}

TEST(QueuedInput, OneFramesInputSharesALineAndReplaysToTheSameState) {
    const fs::path script =
        fs::temp_directory_path() / ("skyshift-queued-" + std::to_string(::getpid()) + ".replay");
    nlohmann::json recorded;
    {
        e2e::Run run;
        console::Recorder rec;
        ASSERT_NO_FATAL_FAILURE(StartRecording(run, rec, script));
        auto& con = run.console();
        struct stat st {};
        ASSERT_EQ(::stat(script.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << "a recording holds the player's keys";
        ASSERT_EQ(run.Play("until-scene MainMenu 10\nwait 1\n"), 0);
        EXPECT_TRUE(con.Queue(Command{"screen", {"1280", "720"}}));
        EXPECT_TRUE(con.Queue(Command{"axis", {"Horizontal", "1"}}));
        EXPECT_TRUE(con.Queue(Command{"hold", {"Forward"}}));
        con.Frame();
        con.Frame();
        ASSERT_EQ(run.Play("pref set Marker int 3\n"), 0);
        // The main menu's Play button, clicked where a 1280 x 720 window shows it.
        EXPECT_TRUE(con.Queue(Command{"pointer", {"down", "at", "266", "279"}}));
        EXPECT_TRUE(con.Queue(Command{"pointer", {"up", "at", "266", "279"}}));
        EXPECT_TRUE(con.Queue(Command{"mouse", {"266", "279", "up"}}));
        for (int k = 0; k < 90; ++k) con.Frame();
        EXPECT_FALSE(con.Queue(Command{"wait", {"1"}})) << "only input is queued";
        rec.Finish();
        con.Run(Command{"state", {}});
        recorded = run.Inspected("state");
        ASSERT_EQ(run.Events("scene").back()["name"], "garage_scene") << "the click missed Play";
    }
    const auto lines = ScriptLines(script);
    ASSERT_GE(lines.size(), 6u);
    const std::vector<std::string> tail(lines.end() - 6, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "screen 1280 720 ; axis Horizontal 1 ; hold Forward", "frames 1",
                        "pref set Marker int 3",
                        "pointer down at 266 279 ; pointer up at 266 279 ; mouse 266 279 up",
                        "frames 89", "state"}));

    const nlohmann::json replayed = ReplayedState(script);
    EXPECT_EQ(replayed["digest"], recorded["digest"]);
    EXPECT_EQ(replayed["store"], recorded["store"]);
    std::error_code ec;
    fs::remove(script, ec);
}

// A run that ends with input queued for a frame it never steps (the window closed between its
// frames, the mouse moved on the way to the close button): that input had no effect, so the
// recording leaves it out and the replay ends where the run did.
TEST(QueuedInput, InputAfterTheLastFrameIsNotReplayed) {
    const fs::path script = fs::temp_directory_path() /
                            ("skyshift-unstepped-" + std::to_string(::getpid()) + ".replay");
    nlohmann::json recorded;
    {
        e2e::Run run;
        console::Recorder rec;
        ASSERT_NO_FATAL_FAILURE(StartRecording(run, rec, script));
        auto& con = run.console();
        ASSERT_EQ(run.Play("until-scene MainMenu 10\nwait 1\n"), 0);
        EXPECT_TRUE(con.Queue(Command{"mouse", {"266", "279", "up"}}));
        con.Frame();
        EXPECT_TRUE(con.Queue(Command{"mouse", {"900", "20", "up"}}));
        EXPECT_TRUE(con.Queue(Command{"axis", {"Horizontal", "1"}}));
        rec.Finish();
        con.Run(Command{"state", {}});
        recorded = run.Inspected("state");
    }
    const auto lines = ScriptLines(script);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "state");
    EXPECT_EQ(lines[lines.size() - 2], "mouse 266 279 up");

    const nlohmann::json replayed = ReplayedState(script);
    EXPECT_EQ(replayed["frame"], recorded["frame"]);
    EXPECT_EQ(replayed["digest"], recorded["digest"]);
    std::error_code ec;
    fs::remove(script, ec);
}

}  // namespace
}  // namespace skyshift::e2e
