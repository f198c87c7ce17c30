/*
 * Turns the settings' text and the OpenGL renderer's name into the numbers a frame is drawn with.
 * FromSetting tries Parse first, so a named level holds even on a software renderer; otherwise
 * ForRenderer chooses. Either way Of fills in the values.
 */
#include "app/window/Quality.h"

#include "platform/core/Log.h"

namespace skyshift::window {

Quality Quality::Of(Level level) {
    Quality q;
    q.level = level;
    switch (level) {
        case Level::Low:
            q.shadowMap = 0;
            q.drawDistance = 420;
            q.fog = 1.6f;
            // Multiplies a density already divided by draw distance: 2.3 / 420 * 1.6 is about
            // 0.0088, against 0.0033 at medium.
            q.rain = 0.4f;
            q.details = false;
            break;
        // The struct's default member values are the medium set.
        case Level::Medium:
            break;
        case Level::High:
            q.shadowMap = 2048;
            q.shadowRange = 240;
            q.shadowSoft = true;
            q.drawDistance = 1100;
            q.fog = 0.7f;
            q.rain = 1.6f;
            break;
    }
    return q;
}

std::optional<Quality::Level> Quality::Parse(std::string_view text) {
    if (text == "low") return Level::Low;
    if (text == "medium") return Level::Medium;
    if (text == "high") return Level::High;
    return std::nullopt;
}

const char* Quality::Name(Level level) {
    switch (level) {
        case Level::Low:
            return "low";
        case Level::High:
            return "high";
        case Level::Medium:
            break;
    }
    return "medium";
}

bool Quality::IsSoftware(std::string_view glRenderer) {
    // A case-sensitive substring match, so text around the name does no harm; an empty name
    // matches none.
    for (std::string_view soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (glRenderer.find(soft) != std::string_view::npos) return true;
    return false;
}

Quality::Level Quality::ForRenderer(std::string_view glRenderer) {
    return IsSoftware(glRenderer) ? Level::Low : kDefault;
}

Quality Quality::FromSetting(const std::string& text, std::string_view glRenderer) {
    if (auto level = Parse(text)) return Of(*level);
    const Level chosen = ForRenderer(glRenderer);
    // Parse rejects "auto" too, so it is exempted here; an empty text does warn.
    if (text != kAuto)
        sky::log::Warn("settings: {} \"{}\" is not auto, low, medium or high; drawing at {}",
                       kSetting, text, Name(chosen));
    return Of(chosen);
}

}  // namespace skyshift::window
