/*
 * Turns scene JSON into a tree of objects and components, and turns field values back into JSON.
 * Loading runs in passes: the tree is built first, while references are queued as text in
 * pending_; they are then resolved, the registered checks run, and roots marked persistent change
 * scene. Problems are gathered in errors_ along the way, so that one attempt reports many of them,
 * and a single error discards the tree. Both directions rest on the same idea: a component's
 * fields() hands each field to a FieldVisitor, which here is either JsonFieldReader or JsonWriter.
 */
#include "platform/core/SceneLoader.h"

#include <nlohmann/json.hpp>
#include <set>

#include "platform/core/JsonText.h"
#include "platform/core/PrefabLibrary.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/TextFile.h"

namespace sky {

using nlohmann::json;

namespace {

// The list is a local static, created on first use, so code in other source files can add checks
// during static initialisation whatever order those files are initialised in.
std::vector<SceneLoader::Check>& Checks() {
    static std::vector<SceneLoader::Check> checks;  // filled during static initialisation
    return checks;
}

// Each phrase carries its own article because it is placed directly after "found " in the
// messages.
std::string TypeNameOf(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "an integer";
        case json::value_t::number_float:
            return "a number";
        case json::value_t::string:
            return "text";
        case json::value_t::array:
            return "an array";
        case json::value_t::object:
            return "an object";
        default:
            return "a value";
    }
}

// Writes n floats from out onwards; callers pass the address of a vector's x, so its components
// must lie next to each other in memory. A wrong length is refused before anything is written, but
// a non-number further in leaves the earlier elements already stored, so out counts only when the
// result is true.
bool ReadFloats(const json& j, float* out, std::size_t n) {
    if (!j.is_array() || j.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

// Takes "#RRGGBB" or "#RRGGBBAA" in either letter case, each pair of digits becoming a channel
// from 0 to 1. "#FF8000" gives r = 255/255 = 1, g = 128/255, about 0.502, b = 0, and alpha 1
// because no fourth pair is present.
bool ParseHexColor(const std::string& s, Color& c) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    auto hex = [&](std::size_t i, float& v) {
        unsigned x = 0;
        for (std::size_t k = i; k < i + 2; ++k) {
            const char ch = s[k];
            unsigned d;
            if (ch >= '0' && ch <= '9')
                d = static_cast<unsigned>(ch - '0');
            else if (ch >= 'a' && ch <= 'f')
                d = static_cast<unsigned>(ch - 'a' + 10);
            else if (ch >= 'A' && ch <= 'F')
                d = static_cast<unsigned>(ch - 'A' + 10);
            else
                return false;
            x = x * 16 + d;
        }
        v = static_cast<float>(x) / 255.f;
        return true;
    };
    // Built in a local and copied out only at the end, so a bad digit in a later pair leaves the
    // caller's colour as it was.
    Color out;
    if (!hex(1, out.r) || !hex(3, out.g) || !hex(5, out.b)) return false;
    out.a = 1;
    if (s.size() == 9 && !hex(7, out.a)) return false;
    c = out;
    return true;
}

// Assigns a plain value; false (with the expectation in *why) when the JSON does not fit.
bool AssignPlain(const FieldValue& v, const json& j, std::string* why) {
    // Returns false itself, so that a branch can store the message and leave in one statement. A
    // null why drops the message but not the failure.
    auto fail = [&](const char* expected) {
        if (why) *why = std::string("expected ") + expected + ", found " + TypeNameOf(j);
        return false;
    };
    // The variant holds pointers to the fields, which is why a const FieldValue can still be
    // written through. The branch is picked at compile time for each alternative; one without a
    // branch of its own, such as a reference or an array, ends in "expected a plain value".
    return std::visit(
        [&](auto&& p) -> bool {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, bool*>) {
                if (!j.is_boolean()) return fail("a boolean");
                *p = j.get<bool>();
            } else if constexpr (std::is_same_v<P, int*>) {
                if (!j.is_number_integer()) return fail("an integer");
                // Read into a wider type first, so that 3000000000 is refused here and not changed
                // by the narrowing cast. A number written as 3.0 counts as a float in JSON and has
                // already failed the integer test.
                const auto x = j.get<long long>();
                if (x < INT32_MIN || x > INT32_MAX) return fail("a 32-bit integer");
                *p = static_cast<int>(x);
            } else if constexpr (std::is_same_v<P, float*> || std::is_same_v<P, double*>) {
                if (!j.is_number()) return fail("a number");
                *p = j.get<std::remove_pointer_t<P>>();
            } else if constexpr (std::is_same_v<P, std::string*>) {
                if (!j.is_string()) return fail("text");
                *p = j.get<std::string>();
            } else if constexpr (std::is_same_v<P, Vec2*>) {
                if (!ReadFloats(j, &p->x, 2)) return fail("[x, y]");
            } else if constexpr (std::is_same_v<P, Vec3*>) {
                if (!ReadFloats(j, &p->x, 3)) return fail("[x, y, z]");
            } else if constexpr (std::is_same_v<P, Vec4*>) {
                if (!ReadFloats(j, &p->x, 4)) return fail("[x, y, z, w]");
            } else if constexpr (std::is_same_v<P, Quat*>) {
                // Rotations are written as three Euler angles and stored as a quaternion; four
                // numbers are refused.
                Vec3 e;
                if (!ReadFloats(j, &e.x, 3)) return fail("Euler angles [x, y, z]");
                *p = math::Euler(e);
            } else if constexpr (std::is_same_v<P, Color*>) {
                // Alpha starts at 1 for the three-number form. Trying four numbers first does not
                // disturb that: an array of three fails on its length before c is touched, so
                // [0.2, 0.4, 0.6] ends with alpha 1.
                float c[4] = {1, 1, 1, 1};
                if (j.is_string()) {
                    if (!ParseHexColor(j.get<std::string>(), *p))
                        return fail("a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
                } else if (ReadFloats(j, c, 4) || ReadFloats(j, c, 3)) {
                    *p = Color(c[0], c[1], c[2], c[3]);
                } else {
                    return fail("a colour [r, g, b, a]");
                }
            } else {
                return fail("a plain value");
            }
            return true;
        },
        v);
}

}  // namespace

// Checks run in the order they were added, on each scene that is not hidden and has no errors up
// to that point. A check reports a problem by appending to the error list it is given, which makes
// the load fail.
void SceneLoader::AddCheck(Check check) {
    Checks().push_back(std::move(check));
}

// Reads one component's (or struct's) fields from a JSON object.
class JsonFieldReader : public FieldVisitor {
public:
    // Keeps references to the loader and the JSON object, so both must outlive the reader. The
    // where text is the prefix of every message, and grows on the way down: "/Hud:Panel", then
    // "/Hud:Panel.items", then "/Hud:Panel.items[2]".
    JsonFieldReader(SceneLoader& l, const json& obj, std::string where)
        : l_(l), obj_(obj), where_(std::move(where)) {}
    std::set<std::string> seen;

    void Value(const char* name, FieldValue v, bool scene) override {
        // Noted before any test, so a field that is refused below is not reported a second time as
        // unknown. A field missing from the JSON keeps the value it has: the component's default,
        // or the prefab's value on an instance.
        seen.insert(name);
        auto it = obj_.find(name);
        if (it == obj_.end()) return;
        const std::string where = where_ + "." + name;
        if (!scene) {
            l_.errors_.push_back(where + ": is set by code, not by scene data");
            return;
        }
        Read(v, *it, where);
    }

    void Read(FieldValue& v, const json& j, const std::string& where) {
        if (auto* r = std::get_if<RefField>(&v)) {
            // Null leaves the reference as it stands, whereas AssignFieldValue clears it.
            if (j.is_null()) return;
            if (!j.is_string()) {
                l_.errors_.push_back(where + ": expected a reference (text), found " +
                                     TypeNameOf(j));
                return;
            }
            // Only queued here, since the text may name an object further down the scene that has
            // not been built yet. Build resolves the queue once the whole tree exists.
            l_.pending_.push_back({*r, j.get<std::string>(), where});
        } else if (auto* a = std::get_if<ArrayField>(&v)) {
            if (!j.is_array()) {
                l_.errors_.push_back(where + ": expected an array, found " + TypeNameOf(j));
                return;
            }
            // Sized once, before the elements are visited, so each index exists when it is read.
            // The JSON length replaces the old one: an empty array empties the field.
            a->resize(j.size());
            for (std::size_t i = 0; i < j.size(); ++i) {
                ElementReader er(*this, j[i], where + "[" + std::to_string(i) + "]");
                a->visitElement(i, er, "", true);
            }
        } else if (auto* s = std::get_if<StructField>(&v)) {
            if (!j.is_object()) {
                l_.errors_.push_back(where + ": expected an object, found " + TypeNameOf(j));
                return;
            }
            // A struct gets a reader of its own because seen belongs to one JSON object; sharing
            // it would let a key of the outer object hide an unknown key of the inner one. Errors
            // and queued references still go to the same loader.
            JsonFieldReader nested(l_, j, where);
            s->visit(nested);
            nested.ReportUnknown();
        } else {
            std::string why;
            if (!AssignPlain(v, j, &why)) l_.errors_.push_back(where + ": " + why);
        }
    }

    // Call it only after the fields have been visited, since it reports each key that no visit put
    // in seen. The ignore set is for keys the caller handles itself.
    void ReportUnknown(const std::set<std::string>& ignore = {}) {
        for (auto& [k, val] : obj_.items())
            if (!seen.count(k) && !ignore.count(k))
                l_.errors_.push_back(where_ + ": unknown field \"" + k + "\"");
    }

private:
    // Array elements have no key to look up, so this visitor ignores the name it is given and
    // reads the whole JSON element. Going through Read again lets elements be references, structs
    // or arrays themselves.
    struct ElementReader : FieldVisitor {
        ElementReader(JsonFieldReader& o, const json& j, std::string w)
            : outer(o), j(j), where(std::move(w)) {}
        void Value(const char*, FieldValue v, bool) override { outer.Read(v, j, where); }
        JsonFieldReader& outer;
        const json& j;
        std::string where;
    };
    SceneLoader& l_;
    const json& obj_;
    std::string where_;
};

// Messages name the file without its directory, because only the file name is passed on as the
// source.
bool SceneLoader::LoadFile(const std::filesystem::path& file, Scene& into, std::string* error) {
    std::string text;
    if (!ReadTextFile(file, &text, error)) return false;
    return LoadText(text, file.filename().string(), into, error);
}

bool SceneLoader::LoadText(const std::string& text, const std::string& source, Scene& into,
                           std::string* error) {
    json doc;
    if (!ParseJson(text, source, &doc, error)) return false;
    return Build(doc, source, into, error);
}

// Returns true only when errors_ is still empty at the end. Until then problems are collected and
// work goes on, except for a document without an "objects" array, which is refused before any
// object is made. The order of the passes matters: each relies on what the one before it
// completed.
bool SceneLoader::Build(const json& doc, const std::string& source, Scene& into,
                        std::string* error) {
    scene_ = &into;
    source_ = source;
    pending_.clear();
    errors_.clear();
    // The destructor ends the building state on every way out, early returns included.
    Runtime::BuildScope building(rt_);
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        if (error) *error = source + ": expected an object with an \"objects\" array";
        return false;
    }
    for (auto& [k, v] : doc.items())
        if (k != "objects" && k != "name" && k != "comment")
            errors_.push_back("unknown top-level field \"" + k + "\"");
    for (std::size_t i = 0; i < doc["objects"].size(); ++i)
        BuildObject(doc["objects"][i], into, nullptr, "", 1);

    // References, once every object exists.
    for (auto& p : pending_) {
        // An asset reference is settled by name and type in the catalogue and never looks at the
        // scene. setAsset may still refuse what was found, and that counts as unresolved too.
        bool ok = false;
        const std::string& t = p.text;
        if (p.field.kind == RefField::Kind::Asset) {
            auto a = rt_.assets().Find(t, *p.field.target);
            ok = a && p.field.setAsset(a);
            if (!ok)
                errors_.push_back(p.where + ": no asset \"" + t + "\" of type " +
                                  detail::Demangle(p.field.target->name()));
            continue;
        }
        Object* target = nullptr;
        std::string why;
        // "prefab:Enemy" asks the prefab library for "Enemy", the 7 characters of the prefix being
        // cut off. Other text is a path inside the scene being built, so it cannot reach objects
        // of another scene.
        if (t.rfind("prefab:", 0) == 0) {
            target = rt_.prefabs().Get(t.substr(7), &why);
        } else {
            target = into.FindPath(t);
        }
        if (!target) {
            errors_.push_back(p.where + ": reference \"" + t + "\" resolves to nothing" +
                              (why.empty() ? "" : " (" + why + ")"));
            continue;
        }
        if (!p.field.setObject(target))
            errors_.push_back(p.where + ": \"" + t + "\" carries no " +
                              detail::Demangle(p.field.target->name()));
    }
    // Checks wait until everything has resolved without error, so they can follow references
    // without meeting ones that failed to load. Hidden scenes hold prefab templates and are not
    // checked.
    if (errors_.empty() && !into.hidden())
        for (auto& check : Checks()) check(into, errors_);

    if (!errors_.empty()) {
        // One line per error, each beginning with the source name, with no line break after the
        // last.
        std::string all;
        for (std::size_t i = 0; i < errors_.size(); ++i)
            all += (i ? "\n" : "") + source + ": " + errors_[i];
        if (error) *error = all;
        // Nothing of a broken scene survives.
        into.roots_.clear();
        return false;
    }
    // Roots marked persistent move to the scene that survives loads.
    for (Object* o : persistentRoots_) {
        for (auto it = into.roots_.begin(); it != into.roots_.end(); ++it)
            if (it->get() == o) {
                // Ownership is taken out of the slot before the erase, which would otherwise
                // destroy the object. The move comes after the references are resolved, so a path
                // to a persistent root could still be found in this scene.
                auto own = std::move(*it);
                into.roots_.erase(it);
                std::vector<Object*> stack{o};
                // Each object stores its own scene pointer, so the whole tree has to be walked,
                // not just the root.
                while (!stack.empty()) {
                    Object* x = stack.back();
                    stack.pop_back();
                    x->scene_ = &rt_.persistentScene();
                    for (auto& c : x->children_) stack.push_back(c.get());
                }
                rt_.persistentScene().roots_.push_back(std::move(own));
                break;
            }
    }
    return true;
}

namespace {
// Levels of objects from `o` down, `o` included.
int Height(const Object& o) {
    // A leaf has height 1, and a root with a child and a grandchild has height 3.
    int below = 0;
    for (const auto& c : o.children()) below = std::max(below, Height(*c));
    return below + 1;
}
}  // namespace

// Builds one object and, through itself, its children; depth is 1 for a root. It returns null when
// no object can be made: the entry is not an object, is nested too deep, or its prefab cannot be
// used. Other mistakes are only recorded and building continues, so that errors further down are
// reported as well.
Object* SceneLoader::BuildObject(const json& j, Scene& scene, Object* parent,
                                 const std::string& parentPath, int depth) {
    if (!j.is_object()) {
        errors_.push_back(parentPath + ": expected an object, found " + TypeNameOf(j));
        return nullptr;
    }
    // value() throws on a field of another type; the type error is reported below instead.
    std::string name =
        j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : std::string();
    if (j.contains("name") && !j["name"].is_string())
        errors_.push_back(parentPath + ": \"name\" must be text");
    // Serves as the message prefix and as the children's parent path. An object without a usable
    // name appears as "?".
    const std::string where = parentPath + "/" + (name.empty() ? "?" : name);
    static const std::set<std::string> known{"name",     "tag",   "active",     "position",
                                             "rotation", "scale", "components", "children",
                                             "prefab",   "set",   "persistent", "comment"};
    for (auto& [k, v] : j.items())
        if (!known.count(k)) errors_.push_back(where + ": unknown field \"" + k + "\"");
    const std::string tooDeep =
        where + ": objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels";
    if (depth > kMaxObjectDepth) {
        errors_.push_back(tooDeep);
        return nullptr;
    }

    Object* o = nullptr;
    if (j.contains("prefab")) {
        std::string why;
        const bool named = j["prefab"].is_string();
        // Asked before Get, so a prefab that contains itself, directly or through others, is
        // reported as a cycle instead of being loaded again without end.
        if (named && rt_.prefabs().Loading(j["prefab"].get<std::string>())) {
            errors_.push_back(where + ": " +
                              rt_.prefabs().CycleText(j["prefab"].get<std::string>()));
            return nullptr;
        }
        Object* tpl = named ? rt_.prefabs().Get(j["prefab"].get<std::string>(), &why) : nullptr;
        if (!tpl) {
            errors_.push_back(where + ": prefab " + DumpJson(j["prefab"]) + " not found" +
                              (why.empty() ? "" : " (" + why + ")"));
            return nullptr;
        }
        // The instance's root sits at this depth already, hence the minus one: a prefab 4 levels
        // high placed at depth 3 reaches level 3 - 1 + 4 = 6. It is tested before the copy is
        // made.
        if (depth - 1 + Height(*tpl) > kMaxObjectDepth) {
            errors_.push_back(tooDeep + " (prefab \"" + j["prefab"].get<std::string>() + "\" is " +
                              std::to_string(Height(*tpl)) + " deep)");
            return nullptr;
        }
        o = &rt_.Instantiate(*tpl, parent);
        if (!parent) {
            // Instantiate puts roots into the active scene; move it to the one being built.
            auto& from = o->scene_->roots_;
            for (auto it = from.begin(); it != from.end(); ++it)
                if (it->get() == o) {
                    // Moved out before the erase, so that removing the slot does not free the new
                    // instance.
                    auto own = std::move(*it);
                    from.erase(it);
                    scene.roots_.push_back(std::move(own));
                    break;
                }
            std::vector<Object*> stack{o};
            while (!stack.empty()) {
                Object* x = stack.back();
                stack.pop_back();
                x->scene_ = &scene;
                for (auto& c : x->children_) stack.push_back(c.get());
            }
        }
        // Without a name in the JSON, the instance keeps the one Instantiate gave it.
        if (!name.empty()) o->name_ = name;
    } else {
        // The raw pointer is taken before ownership passes to the parent's children or to the
        // scene's roots, and stays valid because only the unique_ptr moves.
        auto own = std::make_unique<Object>(rt_, name);
        o = own.get();
        o->scene_ = &scene;
        o->parent_ = parent;
        (parent ? parent->children_ : scene.roots_).push_back(std::move(own));
    }
    // True only when the key is present and holds three numbers, so v can be reused for all three
    // keys. An absent key leaves the transform alone, which keeps a prefab's own position,
    // rotation or scale.
    auto vec3 = [&](const char* key, Vec3& out) {
        if (!j.contains(key)) return false;
        if (!ReadFloats(j[key], &out.x, 3)) {
            errors_.push_back(where + "." + key + ": expected [x, y, z], found " +
                              TypeNameOf(j[key]));
            return false;
        }
        return true;
    };
    Vec3 v;
    if (vec3("position", v)) o->transform_.SetLocalPosition(v);
    if (vec3("rotation", v)) o->transform_.SetLocalEulerAngles(v);
    if (vec3("scale", v)) o->transform_.SetLocalScale(v);
    if (j.contains("tag")) {
        if (j["tag"].is_string())
            o->tag_ = j["tag"].get<std::string>();
        else
            errors_.push_back(where + ".tag: expected text");
    }
    if (j.contains("active")) {
        if (j["active"].is_boolean())
            o->activeSelf_ = j["active"].get<bool>();
        else
            errors_.push_back(where + ".active: expected a boolean");
    }
    if (j.contains("components")) {
        if (!j["components"].is_array()) {
            errors_.push_back(where + ".components: expected an array");
        } else {
            for (auto& cj : j["components"]) {
                if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                    errors_.push_back(where + ".components: each entry needs a \"type\"");
                    continue;
                }
                const std::string type = cj["type"].get<std::string>();
                // The entry is skipped whole, before its fields are read, so mistakes in them come
                // to light only when looks is set.
                if (!rt_.options().looks && ComponentRegistry::Instance().IsLookOnly(type))
                    continue;  // nothing here draws it
                Component* c = o->AddComponentByName(type);
                if (!c) {
                    errors_.push_back(where + ": unknown component type \"" + type + "\"");
                    continue;
                }
                ApplyComponent(*c, cj, where + ":" + type);
            }
        }
    }
    // Handled after this object's components and before its children, so a path can reach objects
    // that came with the prefab but not children listed in this same entry. An empty or absent
    // path means the object itself.
    if (j.contains("set")) {
        // Field overrides on a prefab instance: [{ "path": "Child/Sub", "type": "T", fields... }]
        if (!j["set"].is_array()) {
            errors_.push_back(where + ".set: expected an array");
        } else {
            for (auto& sj : j["set"]) {
                if (!sj.is_object() || !sj.contains("type") || !sj["type"].is_string()) {
                    errors_.push_back(where + ".set: each entry needs a \"type\"");
                    continue;
                }
                // Tested first because value() below would throw on a path that is not text.
                if (sj.contains("path") && !sj["path"].is_string()) {
                    errors_.push_back(where + ".set: \"path\" must be text");
                    continue;
                }
                const std::string sub = sj.value("path", std::string());
                Object* target = sub.empty() ? o : o->FindPath(sub);
                if (!target) {
                    errors_.push_back(where + ".set: no child \"" + sub + "\"");
                    continue;
                }
                const std::string type = sj["type"].get<std::string>();
                Component* c = nullptr;
                // The loop does not stop at a match, so when an object carries several components
                // of the type, the last one receives the values.
                for (auto& comp : target->components_)
                    if (type == comp->typeName()) c = comp.get();
                if (!c) {
                    errors_.push_back(where + ".set: \"" + sub + "\" carries no " + type);
                    continue;
                }
                ApplyComponent(*c, sj, where + (sub.empty() ? "" : "/" + sub) + ":" + type);
            }
        }
    }
    if (j.contains("children")) {
        if (!j["children"].is_array())
            errors_.push_back(where + ".children: expected an array");
        else
            for (auto& cj : j["children"]) BuildObject(cj, scene, o, where, depth + 1);
    }
    // The flag takes effect only on roots of a scene that is not hidden; elsewhere just its type
    // is checked. The object is merely noted here, and Build moves it once the whole scene has
    // loaded without errors.
    if (j.contains("persistent") && !j["persistent"].is_boolean())
        errors_.push_back(where + ".persistent: expected a boolean");
    const bool persistent =
        j.contains("persistent") && j["persistent"].is_boolean() && j["persistent"].get<bool>();
    if (persistent && !parent && !scene.hidden()) persistentRoots_.push_back(o);
    return o;
}

// Serves both "components" and "set" entries, which is why "path" is among the keys passed over.
// fields() must run before ReportUnknown, as it is what fills the reader's seen set. Fields the
// entry leaves out are not touched.
void SceneLoader::ApplyComponent(Component& c, const json& j, const std::string& where) {
    if (j.contains("enabled")) {
        if (j["enabled"].is_boolean())
            c.enabled_ = j["enabled"].get<bool>();
        else
            errors_.push_back(where + ".enabled: expected a boolean");
    }
    JsonFieldReader reader(*this, j, where);
    c.fields(reader);
    reader.ReportUnknown({"type", "enabled", "path", "comment"});
}

// --- printing ----------------------------------------------------------------------------

namespace {
class JsonWriter : public FieldVisitor {
public:
    JsonWriter(Runtime& rt, json& out) : rt_(rt), out_(out) {}
    // The flag that marks a field as scene data is ignored, so fields set by code are printed too,
    // although JsonFieldReader would refuse them.
    void Value(const char* name, FieldValue v, bool) override {
        out_[name] = FieldValueToJson(v, rt_);
    }

private:
    Runtime& rt_;
    json& out_;
};

json Vec(const float* f, int n) {
    json a = json::array();
    for (int i = 0; i < n; ++i) a.push_back(f[i]);
    return a;
}
}  // namespace

// Writes plain values in forms AssignPlain accepts: rotations as Euler angles and colours as four
// numbers, so one loaded from "#FF8000" prints as about [1, 0.502, 0, 1]. Arrays and structs
// recurse.
json FieldValueToJson(const FieldValue& v, Runtime& rt) {
    return std::visit(
        [&](auto&& p) -> json {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, RefField>) {
                if (p.kind == RefField::Kind::Asset) {
                    auto a = p.getAsset();
                    return a ? json(a->name) : json(nullptr);
                }
                Object* o = p.getObject();
                if (!o) return nullptr;
                // Asked first because an object of a prefab needs the library's own reference
                // text; an empty answer means that an ordinary scene path is used.
                std::string pre = rt.prefabs().RefText(*o);
                return pre.empty() ? json(o->path()) : json(pre);
            } else if constexpr (std::is_same_v<P, ArrayField>) {
                json a = json::array();
                for (std::size_t i = 0; i < p.size(); ++i) {
                    json el;
                    // A local struct cannot capture the variables around it, so the runtime and
                    // the element are passed in. It keeps the one value visited and drops the
                    // empty name.
                    struct One : FieldVisitor {
                        Runtime& rt;
                        json& el;
                        One(Runtime& r, json& e) : rt(r), el(e) {}
                        void Value(const char*, FieldValue v, bool) override {
                            el = FieldValueToJson(v, rt);
                        }
                    } one(rt, el);
                    p.visitElement(i, one, "", true);
                    a.push_back(el);
                }
                return a;
            } else if constexpr (std::is_same_v<P, StructField>) {
                json o = json::object();
                JsonWriter w(rt, o);
                p.visit(w);
                return o;
            } else if constexpr (std::is_same_v<P, Vec2*>) {
                return Vec(&p->x, 2);
            } else if constexpr (std::is_same_v<P, Vec3*>) {
                return Vec(&p->x, 3);
            } else if constexpr (std::is_same_v<P, Vec4*>) {
                return Vec(&p->x, 4);
            } else if constexpr (std::is_same_v<P, Quat*>) {
                const Vec3 e = math::EulerAngles(*p);
                return Vec(&e.x, 3);
            } else if constexpr (std::is_same_v<P, Color*>) {
                return json::array({p->r, p->g, p->b, p->a});
            } else {
                return json(*p);
            }
        },
        v);
}

bool AssignPlainValue(const FieldValue& v, const json& value, std::string* error) {
    return AssignPlain(v, value, error);
}

// For values that are not components: the caller supplies the function that visits the fields.
json VisitToJson(const std::function<void(FieldVisitor&)>& visit, Runtime& rt) {
    json out = json::object();
    JsonWriter w(rt, out);
    visit(w);
    return out;
}

json FieldsToJson(Component& c) {
    json out = json::object();
    JsonWriter w(c.runtime(), out);
    c.fields(w);
    return out;
}

// Sets one field at once, without the loader's queue, so the target must exist already. Null
// clears a reference, and the setter's result is returned. When false comes back, error, if given,
// holds the reason, except where a setter refused null.
bool AssignFieldValue(const FieldValue& v, const json& value, Runtime& rt, std::string* error) {
    if (auto* r = std::get_if<RefField>(&v)) {
        if (value.is_null())
            return r->kind == RefField::Kind::Asset ? r->setAsset(nullptr) : r->setObject(nullptr);
        if (!value.is_string()) {
            if (error) *error = "expected a reference (text)";
            return false;
        }
        const std::string t = value.get<std::string>();
        if (r->kind == RefField::Kind::Asset) {
            auto a = rt.assets().Find(t, *r->target);
            if (a && r->setAsset(a)) return true;
            if (error) *error = "no asset \"" + t + "\"";
            return false;
        }
        // Paths are looked up in the active scene only; an object in the persistent scene is not
        // found this way.
        Object* o = t.rfind("prefab:", 0) == 0 ? rt.prefabs().Get(t.substr(7))
                                               : rt.activeScene().FindPath(t);
        if (o && r->setObject(o)) return true;
        if (error) *error = "reference \"" + t + "\" resolves to nothing of the field's type";
        return false;
    }
    if (std::holds_alternative<ArrayField>(v) || std::holds_alternative<StructField>(v)) {
        if (error) *error = "only single values can be set";
        return false;
    }
    return AssignPlain(v, value, error);
}

}  // namespace sky
