#pragma once
// The game's view of the preference store: the store of the current Runtime (an in-memory one
// until a front-end provides the real file).
#include <string>
#include <string_view>

namespace sky {

class PreferenceStore;
class Runtime;

class Prefs {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static bool HasKey(std::string_view key);
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);
    static void Save();
    static PreferenceStore& Store();
    static PreferenceStore& Store(Runtime& rt);
};

}  // namespace sky
