// The layers of docs/architecture.md, as the includes of the tree: the host sees only itself,
// the game sees the host's public headers, the front-ends see the game, and the host's tests see
// only the host. The build holds the same line for what it can (the host's libraries are private
// to it); this check also catches what a shared include folder would let through.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace sky {
namespace {

namespace fs = std::filesystem;

const std::set<std::string> kGame = {"progress", "gameplay", "combat",
                                     "garage",   "menus",    "ui_effects"};

// The layer a file of the tree belongs to, from its path under the source folder; "" for files
// no rule covers (the benchmarks, the fuzz targets, the tests of the game and the front-ends).
std::string LayerOf(const std::string& file) {
    const auto slash = file.find('/');
    const std::string top = file.substr(0, slash);
    const std::string rest = slash == std::string::npos ? "" : file.substr(slash + 1);
    if (top == "src") {
        const std::string folder = rest.substr(0, rest.find('/'));
        if (folder == "platform") return "host";
        if (kGame.count(folder)) return "game";
        if (folder == "bot") return "bot";
        if (rest == "app/main.cpp") return "main";
        if (rest.rfind("app/window/", 0) == 0) return "window";
        if (rest.rfind("app/", 0) == 0) return "console";
        return "";
    }
    if (top == "tests" && rest.rfind("platform/", 0) == 0) return "host tests";
    return "";
}

// The layer a quoted include names ("platform/core/Object.h"); "" for one beside the including
// file.
std::string LayerOfInclude(const std::string& include) {
    if (include.rfind("support/", 0) == 0) return "test support";
    if (include.find('/') == std::string::npos) return "";
    return LayerOf("src/" + include);
}

// What each layer may include, itself among them.
const std::map<std::string, std::set<std::string>>& Allowed() {
    static const std::map<std::string, std::set<std::string>> allowed = {
        {"host", {"host"}},
        {"game", {"host", "game"}},
        {"console", {"host", "game", "console"}},
        {"bot", {"host", "game", "console", "bot"}},
        {"window", {"host", "game", "console", "window"}},
        {"main", {"host", "game", "console", "bot", "window"}},
        {"host tests", {"host", "test support"}},
    };
    return allowed;
}

// Libraries that are the host's own business (their headers are not on anyone else's include
// path where the build can prevent it), and those of the window alone.
const std::regex& HostPrivateLibrary() {
    static const std::regex re(
        R"(^(bt[A-Za-z]+\.h|Bullet[A-Za-z]*/.*|LinearMath/.*|sqlite3\.h|spdlog/.*)$)");
    return re;
}
const std::regex& WindowLibrary() {
    static const std::regex re(R"(^(SDL[A-Za-z0-9_]*\.h|SDL2/.*|GL/.*|imgui[A-Za-z0-9_]*\.h)$)");
    return re;
}

struct Include {
    std::string name;
    bool quoted;
    int line;
};

std::vector<Include> IncludesOf(const fs::path& file) {
    static const std::regex re(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> out;
    std::ifstream in(file);
    std::string line;
    std::smatch m;
    for (int n = 1; std::getline(in, line); ++n)
        if (std::regex_search(line, m, re)) out.push_back({m[2], m[1] == "\"", n});
    return out;
}

// The reason an include in a file of a layer crosses the layers the wrong way, or "" when it
// does not. privateHeaders: the host's headers that bring in one of its private libraries.
std::string Violation(const std::string& layer, const Include& inc,
                      const std::set<std::string>& privateHeaders) {
    if (layer.empty() || layer == "host") {
        if (layer == "host" && inc.quoted && !LayerOfInclude(inc.name).empty() &&
            LayerOfInclude(inc.name) != "host")
            return "the host includes " + LayerOfInclude(inc.name) + " code";
        if (layer == "host" && !inc.quoted && std::regex_match(inc.name, WindowLibrary()))
            return "the host includes a window library";
        return "";
    }
    // The host's own tests look inside it (a store test damages the SQLite file itself).
    const bool insideHost = layer == "host tests";
    if (!inc.quoted) {
        if (std::regex_match(inc.name, HostPrivateLibrary()) && !insideHost)
            return "a library private to the host";
        if (std::regex_match(inc.name, WindowLibrary()) && layer != "window" && layer != "main")
            return "a library of the window";
        return "";
    }
    if (privateHeaders.count(inc.name) && !insideHost) return "a header private to the host";
    const std::string to = LayerOfInclude(inc.name);
    if (to.empty() || Allowed().at(layer).count(to)) return "";
    return layer + " includes " + to + " code";
}

TEST(Layers, TheRulesCatchWhatTheyShould) {
    const std::set<std::string> priv = {"platform/physics/BulletIncludes.h"};
    struct Case {
        const char* file;
        const char* include;
        bool quoted;
        bool crosses;
    } cases[] = {
        {"src/gameplay/Timer.cpp", "platform/core/Runtime.h", true, false},
        {"src/gameplay/Timer.cpp", "combat/DamageManager.h", true, false},
        {"src/gameplay/Timer.cpp", "app/console/Console.h", true, true},
        {"src/gameplay/Timer.cpp", "bot/Bot.h", true, true},
        {"src/gameplay/Timer.cpp", "platform/physics/BulletIncludes.h", true, true},
        {"src/gameplay/Timer.cpp", "btBulletDynamicsCommon.h", false, true},
        {"src/menus/SpinWheel.cpp", "sqlite3.h", false, true},
        {"src/menus/SpinWheel.cpp", "spdlog/spdlog.h", false, true},
        {"src/menus/SpinWheel.cpp", "SDL.h", false, true},
        {"src/menus/SpinWheel.cpp", "fmt/format.h", false, false},
        {"src/platform/core/Object.cpp", "progress/Keys.h", true, true},
        {"src/platform/core/Object.cpp", "app/GameHost.h", true, true},
        {"src/platform/physics/Rigidbody.cpp", "platform/physics/BulletIncludes.h", true, false},
        {"src/platform/physics/BulletIncludes.h", "btBulletDynamicsCommon.h", false, false},
        {"src/platform/render/Catalog.cpp", "GL/gl.h", false, true},
        {"src/app/console/Console.cpp", "gameplay/PT07GamePlay.h", true, false},
        {"src/app/console/Console.cpp", "bot/Bot.h", true, true},
        {"src/app/console/Console.cpp", "app/window/Window.h", true, true},
        {"src/app/console/Console.cpp", "GL/gl.h", false, true},
        {"src/app/GameHost.cpp", "app/console/Script.h", true, false},
        {"src/bot/Bot.cpp", "app/console/Console.h", true, false},
        {"src/bot/Bot.cpp", "app/window/Controls.h", true, true},
        {"src/app/window/Window.cpp", "imgui.h", false, false},
        {"src/app/window/Window.cpp", "bot/Bot.h", true, true},
        {"src/app/main.cpp", "bot/Bot.h", true, false},
        {"src/app/main.cpp", "app/window/Window.h", true, false},
        {"tests/platform/core/LifecycleTest.cpp", "support/Fixture.h", true, false},
        {"tests/platform/kits/LauncherTest.cpp", "KitTestHealth.h", true, false},
        {"tests/platform/store/StoreTestSupport.h", "sqlite3.h", false, false},
        {"tests/platform/store/StoreTestSupport.h", "SDL.h", false, true},
        {"tests/platform/kits/LauncherTest.cpp", "garage/GarageFixture.h", true, true},
        {"tests/platform/kits/LauncherTest.cpp", "combat/DamageManager.h", true, true},
        {"tests/gameplay/TimerTest.cpp", "app/console/Console.h", true, false},
        {"bench/physics_bench.cpp", "platform/physics/BulletIncludes.h", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!Violation(LayerOf(c.file), {c.include, c.quoted, 1}, priv).empty(), c.crosses)
            << c.file << " including " << c.include;
}

TEST(Layers, NoIncludeCrossesALayerTheWrongWay) {
    const fs::path root = SKYSHIFT_SOURCE_DIR;
    std::vector<fs::path> files;
    for (const char* dir : {"src", "tests", "bench"})
        for (const auto& e : fs::recursive_directory_iterator(root / dir)) {
            const auto ext = e.path().extension();
            if (e.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(e.path());
        }
    ASSERT_GT(files.size(), 300u);

    // A host header is private when it brings in one of the host's private libraries, itself or
    // through another host header.
    std::map<std::string, std::vector<Include>> hostHeaders;
    for (const auto& f : files) {
        const std::string rel = fs::relative(f, root).generic_string();
        if (LayerOf(rel) == "host" && f.extension() == ".h")
            hostHeaders[rel.substr(4)] = IncludesOf(f);
    }
    std::set<std::string> privateHeaders;
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [header, includes] : hostHeaders) {
            if (privateHeaders.count(header)) continue;
            for (const auto& inc : includes)
                if ((!inc.quoted && std::regex_match(inc.name, HostPrivateLibrary())) ||
                    (inc.quoted && privateHeaders.count(inc.name))) {
                    privateHeaders.insert(header);
                    grew = true;
                    break;
                }
        }
    }
    EXPECT_TRUE(privateHeaders.count("platform/physics/BulletIncludes.h"));

    std::vector<std::string> found;
    for (const auto& f : files) {
        const std::string rel = fs::relative(f, root).generic_string();
        const std::string layer = LayerOf(rel);
        for (const auto& inc : IncludesOf(f))
            if (const std::string why = Violation(layer, inc, privateHeaders); !why.empty())
                found.push_back(rel + ":" + std::to_string(inc.line) + ": " + inc.name + " (" +
                                why + ")");
    }
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

}  // namespace
}  // namespace sky
