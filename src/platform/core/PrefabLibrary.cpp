/*
 * Loads prefab trees from JSON on demand and keeps them in one scene of their own, indexed by
 * name. Get answers from byName_ first; on a miss it reads the file and goes through Load, as
 * AddText does with the text it is given. loading_ works as a stack shared by Get and Load, so a
 * prefab asked for while another is being built is checked for cycles and depth before its file is
 * read.
 */
#include "platform/core/PrefabLibrary.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/JsonText.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/TextFile.h"

namespace sky {

namespace {
// The name becomes part of a file name, so dots and slashes are refused: "../x" cannot lead out of
// the prefabs folder.
bool ValidName(std::string_view n) {
    if (n.empty() || n.size() > 100) return false;
    for (char c : n)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}
}  // namespace

PrefabLibrary::PrefabLibrary(Runtime& rt)
    : rt_(rt), scene_(std::make_unique<Scene>(rt, "Prefabs", -1, true)) {}

PrefabLibrary::~PrefabLibrary() = default;

Object* PrefabLibrary::Get(std::string_view name, std::string* error) {
    if (auto it = byName_.find(name); it != byName_.end()) return it->second;
    if (!ValidName(name)) {
        if (error) *error = "bad prefab name \"" + std::string(name) + "\"";
        return nullptr;
    }
    if (Loading(name)) {
        if (error) *error = CycleText(name);
        return nullptr;
    }
    // Each prefab inside another adds a level of objects: a chain longer than objects may nest
    // is refused before it is followed.
    if (loading_.size() >= static_cast<std::size_t>(kMaxObjectDepth)) {
        if (error)
            *error = "prefabs nested deeper than " + std::to_string(kMaxObjectDepth) + " levels (" +
                     loading_.front() + " -> ... -> " + std::string(name) + ")";
        return nullptr;
    }
    const auto file = rt_.assetsDir() / "prefabs" / (std::string(name) + ".json");
    std::string text;
    if (!ReadTextFile(file, &text, error)) return nullptr;
    if (!Load(std::string(name), text, file.filename().string(), error)) return nullptr;
    return byName_[std::string(name)];
}

bool PrefabLibrary::AddText(const std::string& name, const std::string& json, std::string* error) {
    return Load(name, json, name + " (prefab)", error);
}

bool PrefabLibrary::Loading(std::string_view name) const {
    return std::find(loading_.begin(), loading_.end(), name) != loading_.end();
}

std::string PrefabLibrary::CycleText(std::string_view name) const {
    std::string chain;
    for (auto it = std::find(loading_.begin(), loading_.end(), name); it != loading_.end(); ++it)
        chain += *it + " -> ";
    return "prefab cycle: " + chain + std::string(name);
}

bool PrefabLibrary::Load(const std::string& name, const std::string& text,
                         const std::string& source, std::string* error) {
    if (Loading(name)) {
        if (error) *error = source + ": " + CycleText(name);
        return false;
    }
    loading_.push_back(name);
    // Pops the name on each way out, failed ones included. Left behind, it would make the next Get
    // of that name report a cycle that is not there.
    struct Done {
        std::vector<std::string>& loading;
        ~Done() { loading.pop_back(); }
    } done{loading_};
    // A prefab file is one object tree: { "name": ..., "components": [...], "children": [...] }
    nlohmann::json j;
    if (!ParseJson(text, source, &j, error)) return false;
    // Built in a scene of its own, so a failed load leaves no objects in scene_.
    Scene tmp(rt_, "Prefab " + name, -1, true);
    nlohmann::json doc = {{"objects", nlohmann::json::array({j})}};
    std::string err;
    if (!SceneLoader(rt_).Build(doc, source, tmp, &err)) {
        if (error) *error = err;
        log::Error("prefab {} not loaded: {}", name, err);
        return false;
    }
    if (tmp.roots_.size() != 1) {
        if (error) *error = source + ": a prefab holds exactly one root object";
        return false;
    }
    auto own = std::move(tmp.roots_.front());
    tmp.roots_.clear();
    Object* root = own.get();
    std::vector<Object*> stack{root};
    while (!stack.empty()) {
        Object* x = stack.back();
        stack.pop_back();
        // Each object must stop pointing at tmp, which dies on return; Contains also tells a
        // template by this pointer.
        x->scene_ = scene_.get();
        for (auto& c : x->children_) stack.push_back(c.get());
    }
    scene_->roots_.push_back(std::move(own));
    // A second load under one name points the name at the new tree; the earlier tree stays in
    // scene_, so pointers to it stay valid.
    byName_[name] = root;
    return true;
}

bool PrefabLibrary::Contains(const Object& o) const {
    return o.scene() == scene_.get();
}

// The name is found by the root, then the part of the path below the root is added: root path
// "Crate" and object path "Crate/Lid" give "prefab:Name/Lid".
std::string PrefabLibrary::RefText(const Object& o) const {
    if (!Contains(o)) return {};
    const Object* root = &o;
    while (root->parent()) root = root->parent();
    for (auto& [n, r] : byName_)
        if (r == root)
            return "prefab:" + n + (root == &o ? "" : o.path().substr(root->path().size()));
    return {};
}

}  // namespace sky
