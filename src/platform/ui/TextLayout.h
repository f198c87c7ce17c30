#pragma once
// How a UI text is broken into lines and how much room it takes: one rule for the renderer that
// draws it and for the layout check that measures it. Words wrap inside the element's width; a
// text without a space (a number, a time, a single word) never breaks.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

// The font the window draws the UI in (and the layout check measures with): DejaVu Sans Bold,
// whose glyphs cover the shipped languages, the file fontconfig names for it among the installed
// fonts (Debian's fonts-dejavu-core). Empty, and logged, when fontconfig has no font at all.
const std::string& UiFontFile();

// The code points the window's font atlas holds, as pairs of first and last, ending in 0: Latin
// (with Latin Extended-A: oe, curly quotes and dashes from the punctuation block), the euro, and
// the arrows and symbols the screens draw (stars, hearts, arrows). A text outside them is drawn
// with the font's fallback glyph; the catalogues' test keeps every translation inside.
inline constexpr char32_t kUiGlyphRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2000, 0x206F,
                                              0x20AC, 0x20AC, 0x2190, 0x21FF, 0x25A0, 0x25FF,
                                              0x2600, 0x26FF, 0x2700, 0x27BF, 0};
bool InUiGlyphRanges(char32_t c);

// The horizontal advance of a code point in a font at a pixel height of 1 (multiply by the
// pixel size). The renderer gives its font's; tests give the same font read from its file.
using GlyphAdvance = std::function<float(char32_t)>;

struct TextBlock {
    std::vector<std::string> lines;
    float width = 0;   // the widest line, pixels
    float height = 0;  // lines x pixel size (the font's line height)
};

// Code points of UTF-8 text; a byte that is not valid UTF-8 reads as U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

// The width of one line of text at `pixelSize`.
float LineWidth(std::string_view line, float pixelSize, const GlyphAdvance& advance);

// Lays out `text` at `pixelSize`. `wrapWidth` > 0 breaks lines between words to fit it (a word
// wider than it stands alone on its line, and overflows); "\n" always breaks.
TextBlock LayOutText(const std::string& text, float pixelSize, float wrapWidth,
                     const GlyphAdvance& advance);

// The pixel size a text is drawn at: `pixelSize` (its font size on the screen), or up to
// `grow` times that (larger text) as long as it still fits `width` x `height` on as many lines
// as at `pixelSize`, with a twentieth of the width to spare on each side. A text that does not
// fit so at `pixelSize` keeps it (the layout check reports one that does not fit at all).
float GrownPixelSize(const std::string& text, float pixelSize, float grow, float width,
                     float height, const GlyphAdvance& advance);

// Whether an element's text wraps at its width: it has a space.
inline bool WrapsWords(std::string_view text) {
    return text.find(' ') != std::string_view::npos;
}

}  // namespace sky
