// The UI font through fontconfig: the family and style asked for by name, the file of the best
// match. A system without DejaVu gets fontconfig's nearest font, named in the log.
#include <fontconfig/fontconfig.h>

#include <mutex>

#include "platform/core/Log.h"
#include "platform/ui/TextLayout.h"

namespace sky {

namespace {

std::string FindUiFont() {
    constexpr const char* kFamily = "DejaVu Sans";
    // A configuration of its own, destroyed once asked: nothing stays open for the game's run.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        log::Error("font: fontconfig cannot read its configuration; the UI has no text");
        return {};
    }
    std::string file, family;
    FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:bold"));
    if (want && FcConfigSubstitute(config, want, FcMatchPattern)) {
        FcDefaultSubstitute(want);
        FcResult result = FcResultNoMatch;
        if (FcPattern* got = FcFontMatch(config, want, &result)) {
            FcChar8* f = nullptr;
            if (FcPatternGetString(got, FC_FILE, 0, &f) == FcResultMatch && f)
                file = reinterpret_cast<const char*>(f);
            FcChar8* fam = nullptr;
            if (FcPatternGetString(got, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
                family = reinterpret_cast<const char*>(fam);
            FcPatternDestroy(got);
        }
    }
    if (want) FcPatternDestroy(want);
    FcConfigDestroy(config);
    if (file.empty())
        log::Error("font: fontconfig finds no font for \"{} Bold\"; the UI has no text", kFamily);
    else if (family != kFamily)
        log::Warn(
            "font: {} Bold is not installed (fonts-dejavu-core); {} ({}) is used and may "
            "lack letters of some languages",
            kFamily, family, file);
    return file;
}

}  // namespace

const std::string& UiFontFile() {
    static std::once_flag once;
    static std::string file;
    std::call_once(once, [] { file = FindUiFont(); });
    return file;
}

bool InUiGlyphRanges(char32_t c) {
    for (const char32_t* r = kUiGlyphRanges; r[0] != 0; r += 2)
        if (c >= r[0] && c <= r[1]) return true;
    return false;
}

}  // namespace sky
