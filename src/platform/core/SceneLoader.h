#pragma once
// Builds scene objects from JSON (docs/scene-format.md), checking every field: an unknown type
// or field, a wrong value type, or a reference that resolves to nothing is an error naming the
// file, the object path and the field, and nothing is loaded.
#include <filesystem>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/core/Fields.h"

namespace sky {

class Runtime;
class Scene;
class Object;
class Component;

// Objects nest at most this deep (a scene's own and its prefabs' together); ours nest 13.
inline constexpr int kMaxObjectDepth = 50;

class SceneLoader {
public:
    explicit SceneLoader(Runtime& rt) : rt_(rt) {}
    bool LoadFile(const std::filesystem::path& file, Scene& into, std::string* error);
    bool LoadText(const std::string& text, const std::string& source, Scene& into,
                  std::string* error);
    // Builds the objects of `objects` (a JSON array) under `parent` (or as roots of `into`),
    // resolving references against `into`. Used for scenes and prefabs.
    bool Build(const nlohmann::json& doc, const std::string& source, Scene& into,
               std::string* error);

    // Game-level checks run after a scene is built (registered by the game).
    using Check = std::function<void(Scene&, std::vector<std::string>& problems)>;
    static void AddCheck(Check check);

private:
    struct PendingRef {
        RefField field;
        std::string text;
        std::string where;
    };
    Object* BuildObject(const nlohmann::json& j, Scene& scene, Object* parent,
                        const std::string& where, int depth);
    void ApplyComponent(Component& c, const nlohmann::json& j, const std::string& where);
    friend class JsonFieldReader;
    Runtime& rt_;
    Scene* scene_ = nullptr;
    std::string source_;
    std::vector<PendingRef> pending_;
    std::vector<std::string> errors_;
    std::vector<Object*> persistentRoots_;
};

// Field values as JSON, for printing and the state digest: vectors and colours are arrays,
// references are the path of their object (or "prefab:Name", or the asset's name), or null.
nlohmann::json FieldsToJson(Component& c);
// The same for anything with a fields(FieldVisitor&) list (game state objects that are not
// components).
nlohmann::json VisitToJson(const std::function<void(FieldVisitor&)>& visit, Runtime& rt);
nlohmann::json FieldValueToJson(const FieldValue& v, Runtime& rt);
// Assigns one value from JSON (the console's `set`). False with a reason when it does not fit.
bool AssignFieldValue(const FieldValue& v, const nlohmann::json& value, Runtime& rt,
                      std::string* error);
// The same for plain values only (numbers, text, vectors, colours), no Runtime needed.
bool AssignPlainValue(const FieldValue& v, const nlohmann::json& value, std::string* error);

}  // namespace sky
