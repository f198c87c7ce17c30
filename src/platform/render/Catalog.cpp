/*
 * Turns a JSON catalogue into textures, sprites, materials, sounds and fonts, and merges them into
 * an AssetCatalog all together or not at all. LoadDefault and LoadFile both end in LoadText, which
 * reads section by section through an Entry per item, with one error list shared by all of them.
 * Textures must be read first, because sprites and materials look them up by name in a map which
 * that pass fills. A problem in an entry doesn't stop the reading; the error list is looked at
 * once, at the end.
 */
#include "platform/render/Catalog.h"

#include <initializer_list>
#include <nlohmann/json.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/core/JsonText.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/TextFile.h"
#include "platform/render/Assets.h"

namespace sky {

using nlohmann::json;

namespace {

// Reads one entry; every problem is noted with the entry's name and the catalogue goes on
// reading, so one pass reports all of them.
class Entry {
public:
    // Keeps references to the JSON and the error list, so both must outlive the Entry. `where` is
    // the section and name, such as "textures.road", and starts each message.
    Entry(std::string where, const json& j, std::vector<std::string>& errors)
        : where_(std::move(where)), j_(j), errors_(errors) {}

    // False (and noted) when the entry is not an object or has a key outside `known`.
    bool Check(std::initializer_list<const char*> known) {
        if (!j_.is_object()) {
            Fail("", "expected an object");
            return false;
        }
        bool ok = true;
        // Goes on past an unknown key so that a second one in the same entry is reported too.
        for (auto& [k, v] : j_.items()) {
            bool found = false;
            for (const char* n : known) found = found || k == n;
            if (!found) {
                Fail(k, "unknown field");
                ok = false;
            }
        }
        return ok;
    }
    bool Has(const char* key) const { return j_.contains(key); }
    const json& At(const char* key) const { return j_.at(key); }

    // A missing key gives the default silently; a wrong type or a value out of range is noted and
    // gives the default as well. The limits themselves are allowed: for a width limited to 1 to
    // 4096, 4096 passes, while 5000 is noted and 64 comes back.
    float Number(const char* key, float def, float lo, float hi) {
        if (!Has(key)) return def;
        const json& v = At(key);
        if (!v.is_number()) return Fail(key, "expected a number"), def;
        const float f = v.get<float>();
        // Negating the whole test refuses a NaN too, since no comparison with it is true.
        if (!(f >= lo && f <= hi)) return Fail(key, fmt::format("must be {} to {}", lo, hi)), def;
        return f;
    }
    std::string Text(const char* key, const std::string& def) {
        if (!Has(key)) return def;
        if (!At(key).is_string()) return Fail(key, "expected text"), def;
        return At(key).get<std::string>();
    }
    Color ColorOf(const char* key, Color def) {
        if (!Has(key)) return def;
        Color c = def;
        std::string why;
        if (!AssignPlainValue(FieldValue(&c), At(key), &why)) Fail(key, why);
        return c;
    }
    // With where_ "textures.road" and key "width" this gives "textures.road.width: ..."; an empty
    // key leaves out the dot and blames the entry as a whole.
    void Fail(const std::string& key, const std::string& why) {
        errors_.push_back(where_ + (key.empty() ? "" : "." + key) + ": " + why);
    }
    const std::string& where() const { return where_; }

private:
    std::string where_;
    const json& j_;
    std::vector<std::string>& errors_;
};

// Must cover each key MakeTexture reads, or Check refuses the entry before it gets there. The
// sprite section has its own list, which needs the same keys.
constexpr std::initializer_list<const char*> kTextureFields = {
    "pattern", "color", "color2", "width", "height", "cells", "comment"};

bool KnownPattern(const std::string& p) {
    // rfind from position 0 is a prefix test: "icon:star" is looked up as the shape "star", and a
    // name without the prefix goes on to the plain patterns.
    if (p.rfind("icon:", 0) == 0) return Texture::IsIconShape(p.substr(5));
    for (const char* n : Texture::kPatterns)
        if (p == n) return true;
    return false;
}

bool KnownSynth(const std::string& s) {
    for (const char* n : AudioClip::kSynths)
        if (s == n) return true;
    return false;
}

// Returns a texture even when fields were bad; the errors noted in `e` are what later stop the
// load.
std::shared_ptr<Texture> MakeTexture(const std::string& name, Entry& e) {
    auto tex = std::make_shared<Texture>();
    tex->name = name;
    tex->pattern = e.Text("pattern", "solid");
    if (!KnownPattern(tex->pattern)) e.Fail("pattern", "no pattern \"" + tex->pattern + "\"");
    tex->color = e.ColorOf("color", Color::White());
    tex->color2 = e.ColorOf("color2", Color::Black());
    // The cast drops any fraction, so 64.9 becomes 64; the lower limit of 1 keeps the size from
    // reaching zero.
    tex->width = static_cast<int>(e.Number("width", 64, 1, 4096));
    tex->height = static_cast<int>(e.Number("height", 64, 1, 4096));
    tex->cells = static_cast<int>(e.Number("cells", 8, 1, 1024));
    return tex;
}

}  // namespace

bool RenderCatalog::LoadFile(const std::filesystem::path& file, AssetCatalog& into,
                             std::string* error) {
    std::string text;
    if (!ReadTextFile(file, &text, error)) return false;
    // Only the file's name goes into messages, not its folder.
    return LoadText(text, file.filename().string(), into, error);
}

bool RenderCatalog::LoadDefault(Runtime& rt, std::string* error) {
    return LoadFile(rt.assetsDir() / "catalog.json", rt.assets(), error);
}

bool RenderCatalog::LoadText(const std::string& text, const std::string& source, AssetCatalog& into,
                             std::string* error) {
    json doc;
    // Text that doesn't parse ends the load at once, as there are no entries to go on with.
    if (!ParseJson(text, source, &doc, error)) return false;
    if (!doc.is_object()) {
        if (error) *error = source + ": expected an object of sections";
        return false;
    }
    std::vector<std::string> errors;
    AssetCatalog staged;  // merged into the catalogue only when every entry is sound
    std::map<std::string, std::shared_ptr<Texture>> textures;
    // A missing section reads as an empty one. The static object keeps the returned reference
    // valid while the caller loops, and contains() comes first because [] on a non-const json
    // would insert the missing key.
    auto section = [&](const char* name) -> const json& {
        static const json empty = json::object();
        if (!doc.contains(name)) return empty;
        if (!doc[name].is_object()) {
            errors.push_back(std::string(name) + ": expected an object");
            return empty;
        }
        return doc[name];
    };
    // Finds only textures from this document's own section, not those already in `into`. A value
    // that isn't text takes the same path as an unknown name, and dump() shows it as written.
    auto textureRef = [&](Entry& e, const std::string& key,
                          const json& v) -> std::shared_ptr<Texture> {
        auto it = v.is_string() ? textures.find(v.get<std::string>()) : textures.end();
        if (it == textures.end()) {
            e.Fail(key, "no texture " + v.dump());
            return nullptr;
        }
        return it->second;
    };

    for (auto& [n, t] : section("textures").items()) {
        Entry e("textures." + n, t, errors);
        if (!e.Check(kTextureFields)) continue;
        auto tex = MakeTexture(n, e);
        // Entered even if a field was bad, so sprites and materials naming it don't add a
        // misleading "no texture" error.
        textures[n] = tex;
        staged.Add(tex);
    }
    for (auto& [n, s] : section("sprites").items()) {
        Entry e("sprites." + n, s, errors);
        // A sprite names a texture or describes its own.
        if (!e.Check({"texture", "tint", "pattern", "color", "color2", "width", "height", "cells",
                      "comment"}))
            continue;
        auto sp = std::make_shared<Sprite>();
        sp->name = n;
        sp->tint = e.ColorOf("tint", Color::White());
        if (e.Has("texture")) {
            if (e.Has("pattern"))
                e.Fail("texture", "a sprite names a texture or has a pattern, not both");
            sp->texture = textureRef(e, "texture", e.At("texture"));
        } else {
            // The sprite's own texture takes the sprite's name but isn't entered in `textures`, so
            // materials can't refer to it. An entry of {} gives a solid white 64 by 64 texture.
            sp->texture = MakeTexture(n, e);
        }
        staged.Add(sp);
    }
    for (auto& [n, m] : section("materials").items()) {
        Entry e("materials." + n, m, errors);
        if (!e.Check({"color", "mainTexture", "textures", "floats", "colors", "keywords", "offsets",
                      "shader", "comment"}))
            continue;
        auto mat = std::make_shared<Material>();
        mat->name = n;
        mat->color = e.ColorOf("color", Color::White());
        mat->shader = e.Text("shader", "Standard");
        if (e.Has("mainTexture"))
            mat->mainTexture = textureRef(e, "mainTexture", e.At("mainTexture"));
        // Null means there is nothing to read: the key is absent, or it isn't an object and that
        // has been noted. Otherwise the pointer leads into `doc`, which outlives the loop.
        auto table = [&](const char* key) -> const json* {
            if (!e.Has(key)) return nullptr;
            if (!e.At(key).is_object()) {
                e.Fail(key, "expected an object of properties");
                return nullptr;
            }
            return &e.At(key);
        };
        if (auto* t = table("textures"))
            for (auto& [p, v] : t->items())
                mat->textures[p] = textureRef(e, std::string("textures.") + p, v);
        if (auto* t = table("floats"))
            for (auto& [p, v] : t->items()) {
                if (!v.is_number())
                    e.Fail("floats." + p, "expected a number");
                else
                    mat->floats[p] = v.get<float>();
            }
        if (auto* t = table("colors"))
            for (auto& [p, v] : t->items()) {
                Color c;
                std::string why;
                if (!AssignPlainValue(FieldValue(&c), v, &why))
                    e.Fail("colors." + p, why);
                else
                    mat->colors[p] = c;
            }
        if (auto* t = table("offsets"))
            for (auto& [p, v] : t->items()) {
                // The order matters: the size is tested before v[0] and v[1], since indexing a
                // const array past its end is undefined.
                if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
                    e.Fail("offsets." + p, "expected [x, y]");
                else
                    mat->textureOffsets[p] = Vec2(v[0].get<float>(), v[1].get<float>());
            }
        // Keywords are a list, not an object, so table() doesn't fit. They land in a set, where a
        // repeated name counts once.
        if (e.Has("keywords")) {
            if (!e.At("keywords").is_array())
                e.Fail("keywords", "expected a list of names");
            else
                for (auto& k : e.At("keywords")) {
                    if (!k.is_string())
                        e.Fail("keywords", "expected a list of names");
                    else
                        mat->keywords.insert(k.get<std::string>());
                }
        }
        staged.Add(mat);
    }
    for (auto& [n, s] : section("sounds").items()) {
        Entry e("sounds." + n, s, errors);
        if (!e.Check({"synth", "length", "frequency", "volume", "comment"})) continue;
        auto clip = std::make_shared<AudioClip>();
        clip->name = n;
        clip->synth = e.Text("synth", "tone");
        // The default is checked as well, so it has to stay one of the known synths or entries
        // without a "synth" would fail.
        if (!KnownSynth(clip->synth)) e.Fail("synth", "no synth \"" + clip->synth + "\"");
        clip->length = e.Number("length", 0.2f, 0.001f, 60);
        clip->frequency = e.Number("frequency", 440, 1, 20000);
        clip->volume = e.Number("volume", 1, 0, 1);
        staged.Add(clip);
    }
    for (auto& [n, f] : section("fonts").items()) {
        Entry e("fonts." + n, f, errors);
        if (!e.Check({"size", "comment"})) continue;
        auto font = std::make_shared<Font>();
        font->name = n;
        font->size = static_cast<int>(e.Number("size", 40, 1, 512));
        staged.Add(font);
    }
    // Catches a misspelt section such as "texture", which section() would otherwise take as absent
    // and skip without a word.
    for (auto& [k, v] : doc.items())
        if (k != "textures" && k != "sprites" && k != "materials" && k != "sounds" &&
            k != "fonts" && k != "comment")
            errors.push_back("unknown section \"" + k + "\"");
    // Joins the errors one to a line, each starting with the source, with no newline after the
    // last. `into` hasn't been touched by this point, so a failed load leaves it as it was.
    if (!errors.empty()) {
        std::string all;
        for (std::size_t i = 0; i < errors.size(); ++i)
            all += (i ? "\n" : "") + source + ": " + errors[i];
        if (error) *error = all;
        return false;
    }
    into.Merge(staged);
    return true;
}

}  // namespace sky
