#pragma once
// Render assets. The game ships no image files: textures and sprites are generated from their
// descriptions in assets/catalog.json (colours, stripes, checks, simple icons).
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Math.h"

namespace sky {

class Texture : public Asset {
public:
    // How the pixels are made (u right, v up, both 0..1 across the texture):
    //   solid     color everywhere
    //   stripes   `cells` vertical bands across u, color first, then color2
    //   checks    `cells` x `cells` squares, color in the lower left one
    //   gradient  color at the bottom (v = 0) to color2 at the top
    //   frame     color inside a border `cells` pixels wide of color2 (panels, buttons)
    //   noise     each pixel color or color2, by a fixed hash of its position (grass, asphalt)
    //   icon:<shape>  the shape in color on color2 (see kIconShapes)
    std::string pattern = "solid";
    Color color = Color::White();
    Color color2 = Color::Black();
    int width = 64, height = 64;
    int cells = 8;  // stripes or checks across the texture, a wheel's segments
    // RGBA8 pixels, rows from the bottom (v = 0) up, made on first use.
    const std::vector<unsigned char>& pixels() const;
    // The colour at pixel (x, y) as stored (0..255 per channel).
    std::array<unsigned char, 4> PixelAt(int x, int y) const;

    static constexpr const char* kPatterns[] = {"solid", "stripes", "checks", "gradient",
                                                "frame", "noise",   "wheel"};
    static constexpr const char* kIconShapes[] = {
        "circle", "ring",  "star", "triangle", "arrow", "lock", "cross", "plus", "pause", "play",
        "coin",   "heart", "bolt", "flame",    "skull", "wing", "home",  "back", "gear",  "cart"};
    static bool IsIconShape(const std::string& shape);
    // Clear outside the circle inscribed in it (a wheel): what it shows stays in that circle
    // however it is turned.
    bool IsDisc() const { return pattern == "wheel"; }

private:
    mutable std::vector<unsigned char> pixels_;
};

class Sprite : public Asset {
public:
    std::shared_ptr<Texture> texture;
    Color tint = Color::White();
};

class Font : public Asset {
public:
    int size = 40;
};

class Material : public Asset {
public:
    Color color = Color::White();
    std::shared_ptr<Texture> mainTexture;
    std::map<std::string, std::shared_ptr<Texture>> textures;
    std::map<std::string, float> floats;
    std::map<std::string, Color> colors;
    std::map<std::string, Vec2> textureOffsets;
    std::set<std::string> keywords;
    std::string shader = "Standard";

    void SetFloat(const std::string& name, float v) { floats[name] = v; }
    float GetFloat(const std::string& name) const {
        auto it = floats.find(name);
        return it == floats.end() ? 0.f : it->second;
    }
    bool HasFloat(const std::string& name) const { return floats.count(name) > 0; }
    void SetColor(const std::string& name, const Color& c) {
        if (name == "_Color")
            color = c;
        else
            colors[name] = c;
    }
    Color GetColor(const std::string& name) const {
        if (name == "_Color") return color;
        auto it = colors.find(name);
        return it == colors.end() ? Color::White() : it->second;
    }
    void SetTexture(const std::string& name, std::shared_ptr<Texture> t) {
        if (name == "_MainTex")
            mainTexture = std::move(t);
        else
            textures[name] = std::move(t);
    }
    std::shared_ptr<Texture> GetTexture(const std::string& name) const {
        if (name == "_MainTex") return mainTexture;
        auto it = textures.find(name);
        return it == textures.end() ? nullptr : it->second;
    }
    void SetTextureOffset(const std::string& name, Vec2 offset) { textureOffsets[name] = offset; }
    Vec2 GetTextureOffset(const std::string& name) const {
        auto it = textureOffsets.find(name);
        return it == textureOffsets.end() ? Vec2(0, 0) : it->second;
    }
    void EnableKeyword(const std::string& k) { keywords.insert(k); }
    void DisableKeyword(const std::string& k) { keywords.erase(k); }
    bool IsKeywordEnabled(const std::string& k) const { return keywords.count(k) > 0; }
    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }
};

}  // namespace sky
