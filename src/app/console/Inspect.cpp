/*
 * Turns a dotted text path into a place in the running game, then prints what is there as JSON or
 * writes one value to it. Resolve picks the starting point (an object, a named state root or a
 * component found by type) and feeds the remaining pieces one at a time to Step, which moves a
 * Cursor along. Inspect and SetValue both begin with Resolve and differ only in what they do with
 * the final cursor. Fields are reached through visitors, and a number or text field arrives as a
 * pointer to the live member, so an assignment changes the game itself.
 */
#include "app/console/Inspect.h"

#include <sstream>

#include "platform/core/JsonText.h"
#include "platform/core/SceneLoader.h"
#include "platform/render/Assets.h"

namespace skyshift::console {

using namespace sky;
using nlohmann::json;

namespace {

// An empty piece between two separators is kept, but a trailing separator adds none: "a..b" gives
// "a", "", "b", while "a." gives just "a". Empty text gives an empty list.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    std::istringstream in(s);
    while (std::getline(in, cur, sep)) out.push_back(cur);
    return out;
}

// At most nine digits pass, so the std::stoul in Step cannot overflow. Signs and spaces are
// refused; leading zeros are accepted, so "007" means position 7.
bool IsIndex(const std::string& s) {
    return !s.empty() && s.size() < 10 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

json Vec3Json(const Vec3& v) {
    return json::array({v.x, v.y, v.z});
}

json MaterialJson(const Material& m) {
    json textures = json::object(), floats = json::object(), offsets = json::object();
    // Written first, so an entry called "_MainTex" in the textures map replaces it.
    if (m.mainTexture) textures["_MainTex"] = m.mainTexture->name;
    for (auto& [k, t] : m.textures) textures[k] = t ? json(t->name) : json(nullptr);
    for (auto& [k, f] : m.floats) floats[k] = f;
    for (auto& [k, o] : m.textureOffsets) offsets[k] = json::array({o.x, o.y});
    return {{"name", m.name},
            {"color", json::array({m.color.r, m.color.g, m.color.b, m.color.a})},
            {"textures", textures},
            {"floats", floats},
            {"offsets", offsets},
            {"keywords", std::vector<std::string>(m.keywords.begin(), m.keywords.end())}};
}

// Where a path step has got to.
struct Cursor {
    // Raw pointers into the runtime: a cursor is meant to last for one lookup, not to be kept
    // while frames run.
    Object* object = nullptr;
    Component* component = nullptr;
    std::function<void(FieldVisitor&)> visit;  // a fields list (component, struct or state root)
    std::optional<FieldValue> value;           // a single field
    std::shared_ptr<Asset> asset;
};

// Picks one field by name out of a whole visit. The visit cannot be stopped early, so the check on
// found makes the first of two equal names win.
struct Finder : FieldVisitor {
    std::string want;
    std::optional<FieldValue> found;
    void Value(const char* name, FieldValue v, bool) override {
        if (!found && want == name) found = std::move(v);
    }
};

// Catches the value an array hands over for a single element, whatever name it comes with.
struct One : FieldVisitor {
    std::optional<FieldValue> v;
    void Value(const char*, FieldValue x, bool) override { v = std::move(x); }
};

// An enabled component on an active object wins; failing that, the first one of the type in
// visiting order is returned, so disabled ones can still be inspected. Null when there is none
// outside destroyed objects.
Component* FindComponentByType(Runtime& rt, const std::string& type) {
    Component* firstAny = nullptr;
    Component* firstLive = nullptr;
    rt.ForEachObject([&](Object& o) {
        if (o.destroyed()) return;
        for (auto& c : o.components()) {
            if (type != c->typeName()) continue;
            if (!firstAny) firstAny = c.get();
            if (!firstLive && c->enabled() && o.activeInHierarchy()) firstLive = c.get();
        }
    });
    return firstLive ? firstLive : firstAny;
}

// Moves the cursor by one piece of the path. On failure the cursor may already have been moved
// onto a reference's target, so callers must drop it.
bool Step(Cursor& c, const std::string& step, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (c.value) {
        // A copy, because the branches below overwrite the cursor while still using pointers into
        // this value.
        FieldValue v = *c.value;
        if (auto* a = std::get_if<ArrayField>(&v)) {
            if (!IsIndex(step)) return fail("\"" + step + "\" is not a position in the array");
            const std::size_t i = std::stoul(step);
            // Positions count from zero: with three elements, 0 to 2 are valid and 3 is refused.
            if (i >= a->size())
                return fail("position " + step + " is past the end (" + std::to_string(a->size()) +
                            ")");
            One one;
            a->visitElement(i, one, "", true);
            c = Cursor{};
            c.value = one.v;
            return true;
        }
        if (auto* r = std::get_if<RefField>(&v)) {
            // Follow the reference, then take the step on its target.
            Cursor next;
            if (r->kind == RefField::Kind::Asset) {
                next.asset = r->getAsset();
                if (!next.asset) return fail("the reference is empty");
                return fail("assets have no fields to step into");
            }
            if (r->kind == RefField::Kind::Component) {
                next.component = r->getComponent();
                if (!next.component) return fail("the reference is empty");
                Component* comp = next.component;
                next.visit = [comp](FieldVisitor& fv) { comp->fields(fv); };
            } else {
                next.object = r->getObject();
                if (!next.object) return fail("the reference is empty");
            }
            // The new cursor holds no value, so the recursive call lands in the object or fields
            // branch and goes no deeper.
            c = next;
            return Step(c, step, error);
        }
        if (auto* s = std::get_if<StructField>(&v)) {
            Cursor next;
            next.visit = s->visit;
            c = next;
            return Step(c, step, error);
        }
        return fail("a plain value has no \"" + step + "\"");
    }
    if (c.object && !c.visit) {
        // On an object: a component type, or a field of its first component that has it.
        for (auto& comp : c.object->components())
            if (step == comp->typeName()) {
                Component* p = comp.get();
                c = Cursor{};
                c.component = p;
                c.visit = [p](FieldVisitor& fv) { p->fields(fv); };
                return true;
            }
        return fail(c.object->path() + " carries no component \"" + step + "\"");
    }
    if (c.visit) {
        Finder f;
        f.want = step;
        c.visit(f);
        if (!f.found) return fail("no field \"" + step + "\"");
        c = Cursor{};
        c.value = f.found;
        return true;
    }
    return fail("nothing to step into");
}

// Writes the cursor to out only after every step has succeeded. For "PT07GamePlay.levelHurdles.2"
// the component's fields are the start, "levelHurdles" yields the array, and "2" its third
// element. A reference at the end of a path stays a reference, since it is followed only when
// another step comes.
bool Resolve(Runtime& rt, const StateRoots& roots, const std::string& path, Cursor* out,
             std::string* error) {
    if (path.empty()) {
        if (error) *error = "empty path";
        return false;
    }
    Cursor c;
    std::vector<std::string> steps;
    if (path[0] == '/') {
        // An object path, then optional .steps: "/A/B.Type.field"
        const auto dot = path.find('.');
        const std::string objPath = path.substr(0, dot);
        // The active scene comes first, so its object hides one at the same path in the persistent
        // scene.
        Object* o = rt.activeScene().FindPath(objPath);
        if (!o) o = rt.persistentScene().FindPath(objPath);
        if (!o) {
            if (error) *error = "no object " + objPath;
            return false;
        }
        c.object = o;
        if (dot != std::string::npos) steps = Split(path.substr(dot + 1), '.');
    } else {
        steps = Split(path, '.');
        // There is a first piece to take, since the empty path was refused above.
        const std::string root = steps.front();
        steps.erase(steps.begin());
        // State roots are looked up before components, so a root hides a component type of the
        // same name.
        if (auto it = roots.find(root); it != roots.end()) {
            c.visit = it->second;
        } else if (Component* comp = FindComponentByType(rt, root)) {
            c.component = comp;
            c.visit = [comp](FieldVisitor& fv) { comp->fields(fv); };
        } else {
            if (error) *error = "no component or state named \"" + root + "\"";
            return false;
        }
    }
    for (auto& s : steps)
        if (!Step(c, s, error)) return false;
    *out = c;
    return true;
}

}  // namespace

json ObjectToJson(Object& o) {
    json comps = json::object();
    for (auto& c : o.components()) {
        json f = FieldsToJson(*c);
        f["enabled"] = c->enabled();
        // Keyed by type name: of two components of one type on an object, the later one is shown.
        comps[c->typeName()] = f;
    }
    return {{"name", o.name()},
            {"tag", o.tag()},
            {"activeSelf", o.activeSelf()},
            {"activeInHierarchy", o.activeInHierarchy()},
            {"position", Vec3Json(o.transform().position())},
            {"localPosition", Vec3Json(o.transform().localPosition())},
            {"localScale", Vec3Json(o.transform().localScale())},
            {"components", comps}};
}

bool Inspect(Runtime& rt, const StateRoots& roots, const std::string& path, json* out,
             std::string* error) {
    Cursor c;
    if (!Resolve(rt, roots, path, &c, error)) return false;
    // The order of these branches matters: a component's cursor also has a visit, and taking that
    // branch first would lose "enabled".
    if (c.value) {
        // A material or other asset prints its own contents.
        if (auto* r = std::get_if<RefField>(&*c.value); r && r->kind == RefField::Kind::Asset) {
            auto a = r->getAsset();
            // An empty reference gives null here too, and falls through to the general printing
            // along with other kinds of asset.
            if (auto* m = dynamic_cast<Material*>(a.get())) {
                *out = MaterialJson(*m);
                return true;
            }
        }
        *out = FieldValueToJson(*c.value, rt);
    } else if (c.component) {
        *out = FieldsToJson(*c.component);
        (*out)["enabled"] = c.component->enabled();
    } else if (c.object) {
        *out = ObjectToJson(*c.object);
    } else if (c.visit) {
        *out = VisitToJson(c.visit, rt);
    } else {
        *out = nullptr;
    }
    return true;
}

bool SetValue(Runtime& rt, const StateRoots& roots, const std::string& path,
              const std::string& value, std::string* error) {
    Cursor c;
    if (!Resolve(rt, roots, path, &c, error)) return false;
    if (!c.value) {
        if (error) *error = path + " is not a single field";
        return false;
    }
    json v;
    if (!ParseJson(value, "value", &v, nullptr)) v = value;  // plain words are text
    // Checked before the field's type is looked at, so null, [1] or {} is refused even for a text
    // field.
    if (!v.is_number() && !v.is_boolean() && !v.is_string()) {
        if (error) *error = "only numbers, booleans and text can be set";
        return false;
    }
    // A whole number written into a float field is fine; a text field takes the words as written.
    if (std::holds_alternative<std::string*>(*c.value) && !v.is_string()) v = value;
    if (std::holds_alternative<float*>(*c.value) || std::holds_alternative<double*>(*c.value))
        if (v.is_number_integer()) v = v.get<double>();
    if (!AssignFieldValue(*c.value, v, rt, error)) return false;
    rt.NoteLayoutChange();  // the field may be one the UI's layout cache read
    return true;
}

}  // namespace skyshift::console
