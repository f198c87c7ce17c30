// The game's folders are layered: each includes only the host and the folders below it, so no
// two folders depend on each other (combat reaches the mission through progress/Mission.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// Bottom to top; the host (platform/) is below them all.
const std::vector<std::string> kGameFolders = {"progress", "ui_effects", "menus",
                                               "garage",   "combat",     "gameplay"};

int LayerOf(const std::string& folder) {
    if (folder == "platform") return -1;
    for (std::size_t i = 0; i < kGameFolders.size(); ++i)
        if (kGameFolders[i] == folder) return static_cast<int>(i);
    return 1000;  // app/, bot/: the front-ends, above the game
}

TEST(GameFolders, NoFolderIncludesAFolderAboveIt) {
    const std::filesystem::path src = std::filesystem::path(SKYSHIFT_SOURCE_DIR) / "src";
    const std::regex include(R"(^\s*#\s*include\s*"([A-Za-z_]+)/)");
    int files = 0;
    for (const auto& folder : kGameFolders) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(src / folder)) {
            const auto ext = entry.path().extension();
            if (ext != ".h" && ext != ".cpp") continue;
            ++files;
            std::ifstream in(entry.path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n) {
                std::smatch m;
                if (!std::regex_search(line, m, include)) continue;
                EXPECT_LE(LayerOf(m[1]), LayerOf(folder))
                    << std::filesystem::relative(entry.path(), src).string() << ":" << n
                    << " includes " << m[1] << "/, which lies above " << folder << "/";
            }
        }
    }
    EXPECT_GT(files, 50) << "the game's sources were not found under " << src;
}

}  // namespace
