/*
 * Decodes UTF-8 text, breaks it into lines and measures them with an advance function the caller
 * supplies. Decoding feeds the width of a line, that width decides where LayOutText breaks, and
 * GrownPixelSize lays the same text out several times to search for a larger size. Nothing is kept
 * between calls.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>

namespace sky {

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte tell how many bytes follow: 0xC3 >> 5 is 6, so one does.
        // A continuation byte in lead position, such as 0x80, matches no pattern and gives -1.
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t c = extra == 0   ? b
                     : extra == 1 ? (b & 0x1F)
                     : extra == 2 ? (b & 0x0F)
                                  : (b & 0x07);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((n >> 6) != 2) ok = false;
            c = (c << 6) | (n & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so a valid character that starts inside the broken
            // sequence is still decoded.
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

float LineWidth(std::string_view line, float pixelSize, const GlyphAdvance& advance) {
    float w = 0;
    for (char32_t c : DecodeUtf8(line)) w += advance(c);
    return w * pixelSize;
}

TextBlock LayOutText(const std::string& text, float pixelSize, float wrapWidth,
                     const GlyphAdvance& advance) {
    TextBlock out;
    std::size_t start = 0;
    while (start <= text.size()) {
        // The last paragraph has no line break after it, and min turns npos into the end of the
        // text. As the loop also runs for start == size, an empty text gives one empty line and
        // "a\n" gives two.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view paragraph(text.data() + start, end - start);
        if (wrapWidth <= 0) {
            out.lines.emplace_back(paragraph);
        } else {
            // Greedy: as many words as fit, spaces between them counted, none at a line's end.
            std::string line;
            std::size_t i = 0;
            while (i <= paragraph.size()) {
                std::size_t j = paragraph.find(' ', i);
                if (j == std::string_view::npos) j = paragraph.size();
                const std::string_view word = paragraph.substr(i, j - i);
                const std::string candidate =
                    line.empty() ? std::string(word) : line + " " + std::string(word);
                // With a wrap width of 100, a line of 60 whose candidate measures 110 is finished
                // as it is, and the word starts the next line.
                if (!line.empty() && LineWidth(candidate, pixelSize, advance) > wrapWidth) {
                    out.lines.push_back(line);
                    line = std::string(word);
                } else {
                    line = candidate;
                }
                i = j + 1;
            }
            out.lines.push_back(line);
        }
        start = end + 1;
    }
    for (const auto& l : out.lines)
        out.width = std::max(out.width, LineWidth(l, pixelSize, advance));
    out.height = static_cast<float>(out.lines.size()) * pixelSize;
    return out;
}

float GrownPixelSize(const std::string& text, float pixelSize, float grow, float width,
                     float height, const GlyphAdvance& advance) {
    // Written as a negation so that a NaN growth also returns the plain size.
    if (!(grow > 1.f)) return pixelSize;
    // A wrap width of 0 would switch wrapping off in LayOutText, hence the floor of 1.
    const float wrap = WrapsWords(text) ? std::max(1.f, width) : 0.f;
    const std::size_t lines = LayOutText(text, pixelSize, wrap, advance).lines.size();
    // Grown, a text keeps its lines (a label on one line stays on one) and a margin on each side
    // of a twentieth of its rectangle, so that it never runs from edge to edge.
    auto fits = [&](float size) {
        const TextBlock b = LayOutText(text, size, wrap, advance);
        return b.lines.size() <= lines && b.width <= width * 0.9f && b.height <= height;
    };
    if (fits(pixelSize * grow)) return pixelSize * grow;
    if (!fits(pixelSize)) return pixelSize;
    // The largest size between that still fits, to a twentieth of the growth.
    float lo = pixelSize, hi = pixelSize * grow;
    // Five halvings leave 1/32 of the growth: between 40 and 60 the interval shrinks to 0.625. lo
    // starts at a size that fits and moves only to sizes that fit, so it is the end to return.
    for (int i = 0; i < 5; ++i) {
        const float mid = (lo + hi) / 2;
        (fits(mid) ? lo : hi) = mid;
    }
    return lo;
}

}  // namespace sky
