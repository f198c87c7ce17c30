#pragma once
// Loads assets/catalog.json into a Runtime's asset catalogue:
// { "textures": {"Name": {"pattern": "stripes", "color": "#ff0000", "color2": [0,0,0,1], "width":
// 64, "height": 64, "cells": 8}},
//   "sprites":  {"Name": {"texture": "TexName", "tint": "#ffffff"}  or  {"pattern": ..., ...} (its
//   own texture)}, "materials":{"Name": {"color": "#aabbcc", "mainTexture": "Tex", "textures":
//   {"_Prop": "Tex"}, "floats": {"_Exposure": 1.0},
//                         "colors": {"_EmissionColor": "#000000"}, "keywords": ["_EMISSION"],
//                         "offsets": {"_MainTex": [0, 0]}, "shader": "Standard"}},
//   "sounds":   {"Name": {"synth": "click", "length": 0.1, "frequency": 800, "volume": 1}},
//   "fonts":    {"Name": {"size": 40}} }
// Patterns are listed in Texture::kPatterns, synths in AudioClip::kSynths. An unknown section,
// field, pattern or synth, a value of the wrong type or out of range, or a name that refers to
// no texture is an error that names the entry.
#include <filesystem>
#include <string>

namespace sky {

class AssetCatalog;
class Runtime;

class RenderCatalog {
public:
    // False with a message naming the entry when the file is damaged (nothing is half-loaded).
    static bool LoadFile(const std::filesystem::path& file, AssetCatalog& into, std::string* error);
    // <assets>/catalog.json into the Runtime's catalogue.
    static bool LoadDefault(Runtime& rt, std::string* error);
    static bool LoadText(const std::string& json, const std::string& source, AssetCatalog& into,
                         std::string* error);
};

}  // namespace sky
