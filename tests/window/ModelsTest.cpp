// The window's glTF models: a small model written here is loaded with its parts found by name
// and their places; damaged or unsafe files are refused with a message naming the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/window/Models.h"

namespace skyshift::window {
namespace {

namespace fs = std::filesystem;

// Base64 of the little-endian bytes of `floats`, then `shorts` (each section 4-byte aligned).
std::string Buffer(const std::vector<float>& floats, const std::vector<unsigned short>& shorts) {
    // Copies the floats as memory holds them, so the result is little-endian only on a
    // little-endian machine.
    std::string bytes(reinterpret_cast<const char*>(floats.data()), floats.size() * 4);
    // The shorts start right after the floats, at byte 36 for SmallCar's nine floats, which is the
    // byteOffset its second view names.
    bytes.append(reinterpret_cast<const char*>(shorts.data()), shorts.size() * 2);
    while (bytes.size() % 4) bytes.push_back('\0');
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each three bytes become four characters of six bits. SmallCar's 44 bytes make 14 full groups
    // and one of two bytes, so the text is 60 characters long and ends in a single '='.
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
        out += k[(v >> 18) & 63];
        out += k[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? k[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? k[v & 63] : '=';
    }
    return out;
}

// A car of one triangle: "Car" with the parts "Body" and "WheelFL" (moved to the front left).
nlohmann::json SmallCar() {
    const std::vector<float> pos = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::vector<unsigned short> idx = {0, 1, 2};
    // The sizes must agree with Buffer: three VEC3 floats take 36 bytes, three unsigned shorts
    // take 6, and 2 bytes of padding make the 44 declared. Both parts use mesh 0. The damaged
    // cases below edit nodes, accessors, views and buffers by index, so keep their order here.
    nlohmann::json j = {
        {"asset", {{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", {{{"nodes", {0}}}}},
        {"nodes",
         {{{"name", "Car"}, {"children", {1, 2}}},
          {{"name", "Body"}, {"mesh", 0}},
          {{"name", "WheelFL"}, {"mesh", 0}, {"translation", {-0.9, 0.35, 1.2}}}}},
        {"meshes",
         {{{"primitives",
            {{{"attributes", {{"POSITION", 0}}}, {"indices", 1}, {"material", 0}}}}}}},
        {"materials",
         {{{"name", "Car1Body"},
           {"pbrMetallicRoughness", {{"baseColorFactor", {0.8, 0.1, 0.1, 1.0}}}}}}},
        {"accessors",
         {{{"bufferView", 0},
           {"componentType", 5126},
           {"count", 3},
           {"type", "VEC3"},
           {"min", {0, 0, 0}},
           {"max", {1, 1, 0}}},
          {{"bufferView", 1}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}}},
        {"bufferViews",
         {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
          {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 6}}}},
        {"buffers",
         {{{"byteLength", 44},
           {"uri", "data:application/octet-stream;base64," + Buffer(pos, idx)}}}},
    };
    return j;
}

// Gives each test an empty scratch folder named after the process id. Its "models" subfolder is
// the root handed to the loader, so a file placed directly in dir_ lies outside that root.
class ModelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("skyshift-models-" + std::to_string(::getpid()));
        // Clears what an interrupted run with the same process id may have left.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "models");
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path Write(const std::string& name, const std::string& text) {
        const fs::path p = dir_ / "models" / name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the caller loads the path.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    fs::path dir_;
};

TEST_F(ModelsTest, LoadsPartsByNameWithTheirPlacesAndMaterials) {
    Model m;
    std::string err;
    ASSERT_TRUE(LoadModel(Write("car.gltf", SmallCar().dump()), dir_ / "models", &m, &err)) << err;
    const int wheel = m.Find("WheelFL");
    // Must stop the test when the part is not found, as wheel is used as an index below.
    ASSERT_GE(wheel, 0);
    EXPECT_EQ(m.Find("WheelRR"), -1);
    // Column 3 of a glm matrix is the translation. "Car" has no transform of its own, so the
    // wheel's world place equals the translation in its node.
    const glm::mat4 at = m.WorldOf(wheel);
    EXPECT_NEAR(at[3].x, -0.9f, 1e-5f);
    EXPECT_NEAR(at[3].z, 1.2f, 1e-5f);
    EXPECT_EQ(m.nodes[static_cast<std::size_t>(wheel)].parent, m.Find("Car"));
    ASSERT_EQ(m.nodes[static_cast<std::size_t>(wheel)].primitives.size(), 1u);
    const ModelPrimitive& p = m.primitives[0];
    // The file gives three floats a vertex, the loaded mesh eight: position first, then the normal
    // at 3 to 5. So vertices[5] below is the z of the first normal, and either sign is accepted.
    EXPECT_EQ(p.mesh.vertices.size(), 3u * 8u);
    EXPECT_EQ(p.mesh.indices, (std::vector<unsigned>{0, 1, 2}));
    // No normals in the file: the face's own, pointing out of the x-y plane.
    EXPECT_NEAR(std::abs(p.mesh.vertices[5]), 1.f, 1e-5f);
    ASSERT_EQ(p.material, 0);
    EXPECT_EQ(m.materials[0].name, "Car1Body");
    EXPECT_NEAR(m.materials[0].color.r, 0.8f, 1e-5f);
}

TEST_F(ModelsTest, RefusesDamagedAndUnsafeFilesNamingTheFile) {
    // Exactly the 44 bytes the buffer declares, so the last case cannot be refused for a missing
    // or short file, only for where the file lies.
    std::ofstream(dir_ / "secret.bin") << "0123456789012345678901234567890123456789abcd";
    struct Case {
        const char* what;
        // Each case builds its own SmallCar, so one case's damage does not carry into the next.
        std::function<std::string()> text;
        const char* says;  // part of the message
    };
    const std::vector<Case> cases = {
        {"not JSON", [] { return std::string("{ this is not a model"); }, ""},
        {"no asset version",
         [] {
             auto j = SmallCar();
             // Still well-formed JSON, so the refusal has to come from checking the model, not
             // from parsing.
             j.erase("asset");
             return j.dump();
         },
         ""},
        {"an accessor past its buffer",
         [] {
             auto j = SmallCar();
             // 300 vertices of 12 bytes need 3600 bytes, where the view has 36.
             j["accessors"][0]["count"] = 300;
             return j.dump();
         },
         ""},
        {"an index naming no vertex",
         [] {
             auto j = SmallCar();
             // Leaves vertices 0 and 1, while the indices still name 2. The view shrinks to 2 * 12
             // = 24 bytes along with the count, so the index is what is wrong.
             j["accessors"][0]["count"] = 2;
             j["bufferViews"][0]["byteLength"] = 24;
             return j.dump();
         },
         "vertex"},
        {"a node cycle",
         [] {
             auto j = SmallCar();
             // "Body" (node 1) takes "Car" (node 0) as its child, while "Car" already lists node
             // 1: following children would go 0, 1, 0 without end.
             j["nodes"][1]["children"] = {0};
             return j.dump();
         },
         "node"},
        {"a buffer outside the models folder",
         [] {
             auto j = SmallCar();
             // Taken from the models folder, this leads to the file written into dir_ above.
             j["buffers"][0]["uri"] = "../secret.bin";
             return j.dump();
         },
         "outside the models folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model m;
        std::string err;
        EXPECT_FALSE(LoadModel(Write("bad.gltf", c.text()), dir_ / "models", &m, &err));
        EXPECT_NE(err.find("bad.gltf"), std::string::npos) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        // A refused file must leave no half-filled model behind.
        EXPECT_TRUE(m.nodes.empty());
    }
    Model m;
    std::string err;
    EXPECT_FALSE(LoadModel(dir_ / "models" / "missing.gltf", dir_ / "models", &m, &err));
    EXPECT_NE(err.find("missing.gltf"), std::string::npos) << err;
}

TEST_F(ModelsTest, TheCacheLoadsInsideItsFolderOnlyAndOnce) {
    Write("car.gltf", SmallCar().dump());
    ModelCache cache(dir_ / "models");
    const Model* a = cache.Get("car.gltf");
    ASSERT_NE(a, nullptr);
    // The same pointer shows that the second call returns the model already loaded, not a new one.
    EXPECT_EQ(cache.Get("car.gltf"), a);
    EXPECT_EQ(cache.Get("../models/../secret.bin"), nullptr);
    EXPECT_EQ(cache.Get("nothing.gltf"), nullptr);
}

}  // namespace
}  // namespace skyshift::window
