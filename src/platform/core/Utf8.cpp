/*
 * Splits text into UTF-8 sequences with one shared checker: a length moves the walk forward, while
 * 0 marks a bad byte, which IsUtf8 rejects and ToUtf8 escapes.
 */
#include "platform/core/Utf8.h"

namespace sky {
namespace {

// The length of the valid UTF-8 sequence at `i`, or 0 when the byte there starts none.
std::size_t SequenceAt(std::string_view s, std::size_t i) {
    // Bytes are compared unsigned, because where char is signed 0xC3 would be negative and pass
    // the ASCII test below.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c == 0xE0)
        n = 3, lo = 0xA0;  // no overlong forms
    else if (c == 0xED)
        n = 3, hi = 0x9F;  // no surrogates
    else if (c >= 0xE1 && c <= 0xEF)
        n = 3;
    else if (c == 0xF0)
        n = 4, lo = 0x90;
    else if (c == 0xF4)
        n = 4, hi = 0x8F;  // nothing above U+10FFFF
    else if (c >= 0xF1 && c <= 0xF3)
        n = 4;
    else
        return 0;
    // This must precede the reads of the later bytes; a sequence cut off by the end of the text is
    // invalid.
    if (i + n > s.size()) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return n;
}

}  // namespace

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = SequenceAt(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string ToUtf8(std::string_view text) {
    if (IsUtf8(text)) return std::string(text);
    std::string out;
    // An escape turns one byte into four, so the spare 16 covers five bad bytes before the string
    // may have to grow.
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = SequenceAt(text, i);
        if (n == 0) {
            static const char digits[] = "0123456789ABCDEF";
            const auto c = static_cast<unsigned char>(text[i]);
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
            // Only the bad byte is skipped, so E2 41 gives \xE2 and then a plain A.
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

}  // namespace sky
