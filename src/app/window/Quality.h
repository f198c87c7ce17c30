#pragma once
// How much the window draws: the settings' "graphics.quality" (low, medium or high) picks one of
// three sets of shadows, fog, rain and draw distance; "auto", the default, picks low on a software
// renderer (no graphics card: the processor draws every pixel) and medium on any other.
#include <optional>
#include <string>
#include <string_view>

namespace skyshift::window {

struct Quality {
    enum class Level { Low, Medium, High };
    Level level = Level::Medium;
    int shadowMap = 1024;      // the sun's depth map in pixels a side; 0: none (blob shadows)
    float shadowRange = 150;   // metres the depth map covers around the camera
    bool shadowSoft = false;   // the shadows' edges filtered (four depths compared, not one)
    float drawDistance = 700;  // metres: nothing further is drawn (the fog is thick there)
    float fog = 1;             // the fog's thickness
    float rain = 1;            // share of the rain's drops drawn
    bool details = true;       // trees and props on the pavements
    static Quality Of(Level level);
    // "low", "medium" or "high"; nothing for any other text.
    static std::optional<Level> Parse(std::string_view text);
    static const char* Name(Level level);
    // True for the renderers that draw on the processor (OpenGL's GL_RENDERER string).
    static bool IsSoftware(std::string_view glRenderer);
    // What "auto" draws at on that renderer.
    static Level ForRenderer(std::string_view glRenderer);
    // The quality the settings name, on that renderer; a value that is none of the four is a
    // warning naming it, and "auto" is used.
    static Quality FromSetting(const std::string& text, std::string_view glRenderer = {});
    static constexpr Level kDefault = Level::Medium;  // "auto" on a graphics card
    static constexpr const char* kAuto = "auto";
    static constexpr const char* kSetting = "graphics.quality";
};

}  // namespace skyshift::window
