#include "platform/render/Catalog.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/core/SceneLoader.h"
#include "platform/render/Assets.h"

namespace sky {

using nlohmann::json;

namespace {
struct Reader {
    std::string where;
    std::vector<std::string>& errors;
    Color ColorOf(const json& j, const char* key, Color def) {
        if (!j.contains(key)) return def;
        Color c = def;
        std::string why;
        if (!AssignPlainValue(FieldValue(&c), j[key], &why))
            errors.push_back(where + "." + key + ": " + why);
        return c;
    }
};
}  // namespace

bool RenderCatalog::LoadFile(const std::filesystem::path& file, AssetCatalog& into, std::string* error) {
    std::ifstream in(file);
    if (!in) {
        if (error) *error = file.string() + ": cannot be read";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return LoadText(ss.str(), file.filename().string(), into, error);
}

bool RenderCatalog::LoadText(const std::string& text, const std::string& source, AssetCatalog& into, std::string* error) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const std::exception& e) {
        if (error) *error = source + ": not valid JSON: " + e.what();
        return false;
    }
    std::vector<std::string> errors;
    AssetCatalog staged;
    std::map<std::string, std::shared_ptr<Texture>> textures;
    auto section = [&](const char* name) -> const json& {
        static const json empty = json::object();
        if (!doc.contains(name)) return empty;
        if (!doc[name].is_object()) {
            errors.push_back(std::string(name) + ": expected an object");
            return empty;
        }
        return doc[name];
    };
    auto num = [&](const json& j, const char* key, float def, const std::string& where) {
        if (!j.contains(key)) return def;
        if (!j[key].is_number()) {
            errors.push_back(where + "." + key + ": expected a number");
            return def;
        }
        return j[key].get<float>();
    };
    auto makeTexture = [&](const std::string& n, const json& t, const std::string& where) {
        auto tex = std::make_shared<Texture>();
        tex->name = n;
        Reader r{where, errors};
        tex->pattern = t.value("pattern", std::string("solid"));
        tex->color = r.ColorOf(t, "color", Color::White());
        tex->color2 = r.ColorOf(t, "color2", Color::Black());
        tex->width = static_cast<int>(num(t, "width", 64, where));
        tex->height = static_cast<int>(num(t, "height", 64, where));
        tex->cells = static_cast<int>(num(t, "cells", 8, where));
        if (tex->width < 1 || tex->height < 1 || tex->width > 4096 || tex->height > 4096)
            errors.push_back(where + ": size must be 1 to 4096 pixels");
        return tex;
    };
    for (auto& [n, t] : section("textures").items()) {
        auto tex = makeTexture(n, t, "textures." + n);
        textures[n] = tex;
        staged.Add(tex);
    }
    for (auto& [n, s] : section("sprites").items()) {
        const std::string where = "sprites." + n;
        auto sp = std::make_shared<Sprite>();
        sp->name = n;
        Reader r{where, errors};
        sp->tint = r.ColorOf(s, "tint", Color::White());
        if (s.contains("texture")) {
            auto it = textures.find(s.value("texture", std::string()));
            if (it == textures.end()) errors.push_back(where + ".texture: no texture " + s["texture"].dump());
            else sp->texture = it->second;
        } else {
            sp->texture = makeTexture(n, s, where);
        }
        staged.Add(sp);
    }
    for (auto& [n, m] : section("materials").items()) {
        const std::string where = "materials." + n;
        auto mat = std::make_shared<Material>();
        mat->name = n;
        Reader r{where, errors};
        mat->color = r.ColorOf(m, "color", Color::White());
        mat->shader = m.value("shader", std::string("Standard"));
        auto tex = [&](const json& v, const std::string& w) -> std::shared_ptr<Texture> {
            auto it = v.is_string() ? textures.find(v.get<std::string>()) : textures.end();
            if (it == textures.end()) {
                errors.push_back(w + ": no texture " + v.dump());
                return nullptr;
            }
            return it->second;
        };
        if (m.contains("mainTexture")) mat->mainTexture = tex(m["mainTexture"], where + ".mainTexture");
        if (m.contains("textures"))
            for (auto& [p, v] : m["textures"].items()) mat->textures[p] = tex(v, where + ".textures." + p);
        if (m.contains("floats"))
            for (auto& [p, v] : m["floats"].items()) {
                if (!v.is_number()) errors.push_back(where + ".floats." + p + ": expected a number");
                else mat->floats[p] = v.get<float>();
            }
        if (m.contains("keywords"))
            for (auto& k : m["keywords"])
                if (k.is_string()) mat->keywords.insert(k.get<std::string>());
        if (m.contains("offsets"))
            for (auto& [p, v] : m["offsets"].items()) {
                if (!v.is_array() || v.size() != 2) errors.push_back(where + ".offsets." + p + ": expected [x, y]");
                else mat->textureOffsets[p] = Vec2(v[0].get<float>(), v[1].get<float>());
            }
        staged.Add(mat);
    }
    for (auto& [n, s] : section("sounds").items()) {
        const std::string where = "sounds." + n;
        auto clip = std::make_shared<AudioClip>();
        clip->name = n;
        clip->synth = s.value("synth", std::string("tone"));
        clip->length = num(s, "length", 0.2f, where);
        clip->frequency = num(s, "frequency", 440, where);
        clip->volume = num(s, "volume", 1, where);
        staged.Add(clip);
    }
    for (auto& [n, f] : section("fonts").items()) {
        auto font = std::make_shared<Font>();
        font->name = n;
        font->size = static_cast<int>(num(f, "size", 40, "fonts." + n));
        staged.Add(font);
    }
    for (auto& [k, v] : doc.items())
        if (k != "textures" && k != "sprites" && k != "materials" && k != "sounds" && k != "fonts" && k != "comment")
            errors.push_back("unknown section \"" + k + "\"");
    if (!errors.empty()) {
        std::string all;
        for (std::size_t i = 0; i < errors.size(); ++i) all += (i ? "\n" : "") + source + ": " + errors[i];
        if (error) *error = all;
        return false;
    }
    into.Merge(staged);
    return true;
}

}  // namespace sky
