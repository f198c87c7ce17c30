#pragma once
// Models from glTF 2.0 files (assets/models/, .gltf or .glb): their nodes with names, so code
// finds a part ("WheelFL", "Canopy", "EngineGlow"), the nodes' meshes as vertex data the renderer
// draws, and their materials (base colour, emission, alpha). Only the window loads them.
#include <filesystem>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/window/Meshes.h"
#include "platform/core/Math.h"

namespace skyshift::window {

struct ModelMaterial {
    std::string name;
    sky::Color color = sky::Color::White();
    sky::Vec3 emissive{0, 0, 0};  // a part that glows (lights, the engine) is drawn unlit
    bool doubleSided = false;     // both faces drawn; otherwise only the front (wound as glTF says)
    bool glows() const { return emissive.x + emissive.y + emissive.z > 0.f; }
};

struct ModelPrimitive {
    MeshData mesh;
    int material = -1;  // into Model::materials; -1: the default grey
    float height = 0;   // of its vertices, bottom to top (flat pieces cast no shadow)
};

struct ModelNode {
    std::string name;
    int parent = -1;
    glm::mat4 local{1};
    std::vector<int> primitives;  // into Model::primitives
};

struct Model {
    std::string file;              // as the scene names it, for messages
    std::vector<ModelNode> nodes;  // parents before their children
    std::vector<ModelPrimitive> primitives;
    std::vector<ModelMaterial> materials;
    // The first node of that name; -1 when there is none.
    int Find(std::string_view name) const;
    // A node's place in the whole model (its parents' transforms applied).
    glm::mat4 WorldOf(int node) const;
};

// Loads `file`. Buffers it names by URI must lie beside it, inside `folder` (a name that leads
// elsewhere is refused); images are not read (materials are drawn from their colours). False,
// with a message naming the file and what is wrong, for anything that is not a glTF 2.0 model
// this renderer can draw.
bool LoadModel(const std::filesystem::path& file, const std::filesystem::path& folder, Model* out,
               std::string* error);

// The models of one assets folder, each loaded once; a file that fails is reported once and
// then drawn as nothing.
class ModelCache {
public:
    explicit ModelCache(std::filesystem::path folder) : folder_(std::move(folder)) {}
    // The model `name` (a file inside the folder), or null when it cannot be loaded.
    const Model* Get(const std::string& name);

private:
    std::filesystem::path folder_;
    std::map<std::string, std::unique_ptr<Model>> models_;
};

}  // namespace skyshift::window
