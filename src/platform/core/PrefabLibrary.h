#pragma once
// Templates that scenes and code clone: assets/prefabs/<Name>.json, loaded on first use and
// kept, never active, in a hidden scene of their own.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

class Runtime;
class Object;
class Scene;

class PrefabLibrary {
public:
    explicit PrefabLibrary(Runtime& rt);
    ~PrefabLibrary();
    // The template root, or nullptr (with the reason in *error).
    Object* Get(std::string_view name, std::string* error = nullptr);
    // Registers a prefab from JSON text (tests, generated content); replaces one of that name.
    bool AddText(const std::string& name, const std::string& json, std::string* error = nullptr);
    bool Contains(const Object& o) const;
    // "prefab:Name" for a template root or an object inside one; empty otherwise.
    std::string RefText(const Object& o) const;
    Scene& scene() { return *scene_; }
    // True while the prefab is being loaded: one that uses it now would contain itself.
    bool Loading(std::string_view name) const;
    // "prefab cycle: A -> B -> A": why `name` cannot be used inside the prefabs being loaded.
    std::string CycleText(std::string_view name) const;

private:
    bool Load(const std::string& name, const std::string& text, const std::string& source,
              std::string* error);
    Runtime& rt_;
    std::unique_ptr<Scene> scene_;
    std::map<std::string, Object*, std::less<>> byName_;
    std::vector<std::string> loading_;  // the prefabs being loaded, outermost first
};

}  // namespace sky
