// The walk-through in docs/console.md and the built-in demo are played as written, so that what a
// newcomer types and what `./run.sh` shows keep working.
#include <gtest/gtest.h>

#include <fstream>

#include "app/GameGlue.h"
#include "e2e/Flows.h"

namespace skyshift::e2e {
namespace {

// The first fenced block after the marker line in docs/console.md.
std::string WalkthroughLines() {
    std::ifstream in(std::filesystem::path(SKYSHIFT_SOURCE_DIR) / "docs" / "console.md");
    std::string line, out;
    bool marked = false, inBlock = false;
    while (std::getline(in, line)) {
        if (!marked) {
            marked = line.find("played line by line by tests/e2e/WalkthroughTest.cpp") !=
                     std::string::npos;
            continue;
        }
        if (line.rfind("```", 0) == 0) {
            if (inBlock) return out;
            inBlock = true;
            continue;
        }
        if (inBlock) out += line + "\n";
    }
    return {};
}

// Both end on mission 1's won panel with mission 2 open.
void ExpectMission1Won(const e2e::Run& run) {
    EXPECT_TRUE(HasAnalytics(run, "GamePlay_Success", "1"));
    EXPECT_EQ(run.Inspected("pref get LevelLock"), 2);
    EXPECT_TRUE(
        run.Inspected("/HUDCanvas/LevelCompletePanel/Complete")["activeInHierarchy"].get<bool>());
    EXPECT_EQ(run.Events("quit").size(), 1u);
    EXPECT_TRUE(Errors(run).empty()) << run.Dump();
}

TEST(Walkthrough, TheDocumentedLinesPlayMission1ToItsWonPanel) {
    const std::string lines = WalkthroughLines();
    ASSERT_FALSE(lines.empty()) << "docs/console.md has no walk-through block after its marker";
    e2e::Run run;
    ASSERT_EQ(run.Play(lines), 0) << run.Dump();
    ExpectMission1Won(run);
    EXPECT_EQ(run.Inspected("/HUDCanvas/Controls/Target/Value.Text.text"), "2");
    EXPECT_NE(run.Inspected("/HUDCanvas/StoryPanel/Text.Text.text")
                  .get<std::string>()
                  .find("Kill 2 of them"),
              std::string::npos);
    EXPECT_EQ(run.Inspected("scene"), "garage_scene");
}

TEST(Walkthrough, TheDemoGoesFromTheMainMenuToMission1sWonPanel) {
    e2e::Run run;
    ASSERT_EQ(run.Play(DemoScript()), 0) << run.Dump();
    EXPECT_EQ(SceneNames(run), (std::vector<std::string>{"Loading", "MainMenu", "garage_scene",
                                                         "LevelSelection", "GamePlay"}));
    ExpectMission1Won(run);
}

}  // namespace
}  // namespace skyshift::e2e
