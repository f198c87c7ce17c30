// Nesting without end: every JSON reader refuses a document deeper than its limit, naming the
// file; objects nest at most kMaxObjectDepth deep, and prefabs that contain themselves or each
// other are refused at load, named. None of it may take the game down the stack.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/JsonText.h"
#include "platform/core/PrefabLibrary.h"
#include "platform/render/Catalog.h"
#include "support/Fixture.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// `levels` objects, each the only child of the one before, named o1, o2, ...
std::string ObjectChain(int levels) {
    std::string s;
    for (int i = 1; i < levels; ++i) s += R"({"name":"o)" + std::to_string(i) + R"(","children":[)";
    s += R"({"name":"o)" + std::to_string(levels) + R"("})";
    for (int i = 1; i < levels; ++i) s += "]}";
    return s;
}

std::string Arrays(int levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

class DeepNestingTest : public testing::Headless {};

TEST_F(DeepNestingTest, EveryReaderRefusesADocumentTooDeepAndNamesTheFile) {
    const std::string deep = "{\"objects\":[{\"name\":\"A\",\"v\":\n" + Arrays(20000) + "}]}";
    std::string err;
    // A scene.
    rt().AddSceneText("Abyss", deep);
    EXPECT_FALSE(rt().LoadSceneNow("Abyss", &err));
    EXPECT_NE(err.find("Abyss: nested deeper than 128 levels (line 2)"), std::string::npos)
        << err.substr(0, 300);
    // A prefab.
    EXPECT_FALSE(
        rt().prefabs().AddText("Pit", "{\"name\":\"Pit\",\"v\":" + Arrays(20000) + "}", &err));
    EXPECT_NE(err.find("Pit (prefab): nested deeper than 128 levels"), std::string::npos)
        << err.substr(0, 300);
    // The catalogue.
    EXPECT_FALSE(RenderCatalog::LoadText("{\"textures\":" + Arrays(20000) + "}", "catalog.json",
                                         rt().assets(), &err));
    EXPECT_NE(err.find("catalog.json: nested deeper than 128 levels"), std::string::npos)
        << err.substr(0, 300);
    // Objects 20,000 deep in a scene.
    rt().AddSceneText("Tower", "{\"objects\":[" + ObjectChain(20000) + "]}");
    EXPECT_FALSE(rt().LoadSceneNow("Tower", &err));
    EXPECT_NE(err.find("Tower: nested deeper than 128 levels"), std::string::npos)
        << err.substr(0, 300);
    // Just inside the limit parses; the level past it does not.
    nlohmann::json j;
    EXPECT_TRUE(ParseJson(Arrays(128), "edge", &j, &err)) << err;
    EXPECT_FALSE(ParseJson(Arrays(129), "edge", &j, &err));
    EXPECT_TRUE(ParseJson(R"(["[[[[", "{{{{"])", "strings", &j, &err))
        << "brackets in text do not count";
    EXPECT_EQ(LineDeeperThan("[\"\\\"[[[\"]", 1), 0) << "nor after an escaped quote";
}

TEST_F(DeepNestingTest, ObjectsNestAtMostFiftyDeepAndTheErrorNamesThePath) {
    LoadJson("{\"objects\":[" + ObjectChain(kMaxObjectDepth) + "]}", "Fifty");
    const std::string err =
        LoadJsonError("{\"objects\":[" + ObjectChain(kMaxObjectDepth + 1) + "]}", "FiftyOne");
    std::string path;
    for (int i = 1; i <= kMaxObjectDepth + 1; ++i) path += "/o" + std::to_string(i);
    EXPECT_NE(err.find("FiftyOne: " + path + ": objects nested deeper than 50 levels"),
              std::string::npos)
        << err;
    EXPECT_EQ(rt().activeScene().name(), "Fifty");

    // A prefab's own levels count where it is placed.
    std::string perr;
    ASSERT_TRUE(rt().prefabs().AddText("Ten", ObjectChain(10), &perr)) << perr;
    std::string shallow = ObjectChain(40);
    shallow.insert(shallow.find(R"("name":"o40")") + 12, R"(,"children":[{"prefab":"Ten"}])");
    LoadJson("{\"objects\":[" + shallow + "]}", "Fits");
    std::string deeper = ObjectChain(41);
    deeper.insert(deeper.find(R"("name":"o41")") + 12,
                  R"(,"children":[{"prefab":"Ten","name":"T"}])");
    const std::string perr2 = LoadJsonError("{\"objects\":[" + deeper + "]}", "Spills");
    EXPECT_NE(
        perr2.find("/o41/T: objects nested deeper than 50 levels (prefab \"Ten\" is 10 deep)"),
        std::string::npos)
        << perr2;
}

// A folder of assets of its own: the prefabs are files, found by name as the game finds them.
class PrefabFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("skyshift-prefabs-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "prefabs");
    }
    void TearDown() override { fs::remove_all(dir); }
    void Prefab(const std::string& name, const std::string& json) {
        std::ofstream(dir / "prefabs" / (name + ".json")) << json;
    }
    std::string LoadError(const std::string& objects) {
        testing::HeadlessFixture f(RuntimeOptions{dir});
        return f.LoadJsonError(R"({"objects":[)" + objects + "]}", "Uses");
    }
    fs::path dir;
};

TEST_F(PrefabFilesTest, PrefabsThatContainThemselvesOrEachOtherAreRefusedByName) {
    Prefab("Self", R"({"name":"Self","children":[{"prefab":"Self"}]})");
    Prefab("Ping",
           R"({"name":"Ping","children":[{"name":"Hold","children":[{"prefab":"Pong"}]}]})");
    Prefab("Pong", R"({"name":"Pong","children":[{"prefab":"Ping"}]})");
    Prefab("Mirror",
           R"({"name":"Mirror","components":[{"type":"Spawner","Objectman":"prefab:Mirror"}]})");
    struct Case {
        const char* objects;
        const char* message;
    };
    const Case cases[] = {
        {R"({"prefab":"Self"})", "Self.json: /Self/?: prefab cycle: Self -> Self"},
        {R"({"prefab":"Ping"})", "Pong.json: /Pong/?: prefab cycle: Ping -> Pong -> Ping"},
        {R"({"prefab":"Pong"})", "Ping.json: /Ping/Hold/?: prefab cycle: Pong -> Ping -> Pong"},
        // A reference to itself is as endless as containing itself.
        {R"({"prefab":"Mirror"})",
         R"(Mirror.json: /Mirror:Spawner.Objectman: reference "prefab:Mirror" resolves to nothing (prefab cycle: Mirror -> Mirror))"},
    };
    for (const auto& c : cases) {
        const std::string err = LoadError(c.objects);
        EXPECT_NE(err.find(c.message), std::string::npos) << c.objects << "\n" << err;
    }
}

TEST_F(PrefabFilesTest, AChainOfPrefabsLongerThanObjectsMayNestIsRefused) {
    for (int i = 1; i <= 2000; ++i)
        Prefab("P" + std::to_string(i), R"({"name":"P)" + std::to_string(i) +
                                            R"(","children":[{"prefab":"P)" +
                                            std::to_string(i + 1) + R"("}]})");
    const std::string err = LoadError(R"({"prefab":"P1"})");
    EXPECT_NE(err.find("prefabs nested deeper than 50 levels (P1 -> ... -> P51)"),
              std::string::npos)
        << err.substr(0, 400);
}

}  // namespace
}  // namespace sky
