/*
 * Paints a texture's RGBA bytes from its pattern name, two colours and cell count, so no image
 * file is read here. The first call to pixels() walks the grid, picks a colour per pixel and
 * stores it through Put; later calls, PixelAt's included, reuse that buffer. While the buffer is
 * filled, changes to the pattern or colours do not show, and width and height must stay as they
 * were, because PixelAt computes its index from them. Row 0 is the bottom of the picture: v grows
 * upwards.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/render/Assets.h"

namespace sky {

namespace {
void Put(std::vector<unsigned char>& px, int w, int x, int y, const Color& c) {
    // Widened before multiplying, so a large texture does not overflow int. Rows follow each other
    // at four bytes a pixel: x 3, y 2 in a width of 64 gives (128 + 3) * 4 = 524.
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) *
        4;
    // Clamping keeps the cast in range, and adding 0.5 rounds to nearest: 0.5 becomes 128.
    px[i] = static_cast<unsigned char>(std::clamp(c.r, 0.f, 1.f) * 255.f + 0.5f);
    px[i + 1] = static_cast<unsigned char>(std::clamp(c.g, 0.f, 1.f) * 255.f + 0.5f);
    px[i + 2] = static_cast<unsigned char>(std::clamp(c.b, 0.f, 1.f) * 255.f + 0.5f);
    px[i + 3] = static_cast<unsigned char>(std::clamp(c.a, 0.f, 1.f) * 255.f + 0.5f);
}
Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
// Simple icon shapes on a unit square (u, v in 0..1): true where the shape is.
bool Icon(const std::string& shape, float u, float v) {
    const float dx = u - 0.5f, dy = v - 0.5f, r = std::sqrt(dx * dx + dy * dy);
    if (shape == "circle") return r < 0.45f;
    if (shape == "ring") return r < 0.45f && r > 0.33f;
    if (shape == "star") {
        const float a = std::atan2(dy, dx);
        // The limit swings between 0.2 and 0.45 five times round the centre, which makes the five
        // points.
        return r < 0.2f + 0.25f * (0.5f + 0.5f * std::cos(5 * a));
    }
    if (shape == "triangle") return v > 0.1f && v < 0.9f && std::abs(dx) < (0.9f - v) * 0.5f;
    if (shape == "arrow")
        return (std::abs(dx) < 0.12f && v < 0.6f) ||
               (v >= 0.6f && std::abs(dx) < (0.95f - v) * 1.2f);
    if (shape == "lock")
        return (v < 0.55f && std::abs(dx) < 0.3f && v > 0.1f) ||
               (r < 0.28f && r > 0.17f && v > 0.5f);
    if (shape == "cross") return std::abs(dx - dy) < 0.1f || std::abs(dx + dy) < 0.1f;
    if (shape == "plus") return (std::abs(dx) < 0.1f || std::abs(dy) < 0.1f) && r < 0.45f;
    if (shape == "pause")
        return std::abs(dy) < 0.35f && ((dx > -0.3f && dx < -0.08f) || (dx > 0.08f && dx < 0.3f));
    if (shape == "play") return u > 0.25f && u < 0.8f && std::abs(dy) < (0.8f - u) * 0.9f;
    // The second term cuts a narrow upright slot out of the disc.
    if (shape == "coin") return r < 0.45f && !(r < 0.3f && std::abs(dx) < 0.06f);
    if (shape == "bolt") {
        // Two slanted bars meeting at the middle.
        const float upper = dx - (v - 0.5f) * 0.6f, lower = dx - (v - 0.5f) * 0.6f + 0.12f;
        // At mid-height the upper bar spans dx -0.05 to 0.12 and the lower one -0.24 to -0.07, so
        // the short crossbar is what joins them.
        return (v >= 0.5f && v < 0.95f && upper > -0.05f && upper < 0.12f) ||
               (v < 0.5f && v > 0.05f && lower > -0.12f && lower < 0.05f) ||
               (std::abs(v - 0.5f) < 0.06f && std::abs(dx) < 0.16f);
    }
    if (shape == "flame") {
        const float w = 0.35f * std::sin(3.14159f * std::clamp(v * 1.1f, 0.f, 1.f)) * (1.1f - v);
        return v > 0.05f && std::abs(dx) < w;
    }
    if (shape == "skull") {
        const bool head =
            (r < 0.32f && v > 0.35f) || (std::abs(dx) < 0.18f && v > 0.15f && v <= 0.4f);
        // Taking abs(dx) mirrors one eye onto both sides, at u 0.38 and 0.62.
        const bool eye = std::hypot(std::abs(dx) - 0.12f, dy - 0.12f) < 0.07f;
        return head && !eye;
    }
    if (shape == "wing")
        return v > 0.3f && v < 0.7f && u > 0.1f && u < 0.9f && (v - 0.3f) > (u - 0.1f) * 0.35f;
    if (shape == "home")
        return (v < 0.55f && v > 0.1f && std::abs(dx) < 0.28f &&
                !(std::abs(dx) < 0.08f && v < 0.35f)) ||
               (v >= 0.55f && v < 0.9f && std::abs(dx) < (0.9f - v) * 1.2f);
    if (shape == "back")
        return (std::abs(dy) < 0.1f && u > 0.3f && u < 0.85f) ||
               (u <= 0.45f && u > 0.1f && std::abs(dy) < (u - 0.1f) * 1.1f);
    if (shape == "gear") {
        const float a = std::atan2(dy, dx);
        // cos(8a) is positive in eight sectors, which become the teeth; the gaps between them stop
        // at 0.36.
        const float outer = std::cos(8 * a) > 0 ? 0.45f : 0.36f;
        return r < outer && r > 0.14f;
    }
    if (shape == "cart")
        return (v > 0.35f && v < 0.7f && u > 0.2f && u < 0.85f && (u - 0.2f) > (0.7f - v) * 0.3f) ||
               std::hypot(u - 0.35f, v - 0.22f) < 0.08f || std::hypot(u - 0.72f, v - 0.22f) < 0.08f;
    if (shape == "heart") {
        const float x = dx * 2.4f, y = dy * 2.4f + 0.3f;
        const float q = x * x + y * y - 1;
        // The implicit heart curve (x² + y² - 1)³ = x²y³, negative inside. The 2.4 scale above
        // makes its half-width of about 1.14 fit within dx 0.5.
        return q * q * q - x * x * y * y * y < 0;
    }
    // An unknown shape is drawn as a disc; IsIconShape is how a caller can tell beforehand.
    return r < 0.45f;
}
// A fixed hash of a pixel position, so noise textures are the same on every run.
bool Hash(int x, int y) {
    // Unsigned arithmetic wraps, where signed would overflow. Both factors are odd, so the lowest
    // bit starts as the parity of x + y, a checkerboard; the shifts below bring higher bits down
    // to break that up.
    std::uint32_t h =
        static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h & 1u) != 0;
}
}  // namespace

bool Texture::IsIconShape(const std::string& shape) {
    for (const char* n : kIconShapes)
        if (shape == n) return true;
    return false;
}

std::array<unsigned char, 4> Texture::PixelAt(int x, int y) const {
    const auto& px = pixels();
    const int w = std::max(1, width), h = std::max(1, height);
    // Coordinates outside the texture read the nearest edge pixel.
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) *
        4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

const std::vector<unsigned char>& Texture::pixels() const {
    if (!pixels_.empty()) return pixels_;
    // A zero or negative size counts as 1, so the buffer is never left empty and PixelAt has a
    // pixel to read.
    const int w = std::max(1, width), h = std::max(1, height);
    pixels_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    // At least 1, since the wheel takes a remainder by n.
    const int n = std::max(1, cells);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Sampled at pixel centres, so u and v stay strictly between 0 and 1. With width 64
            // and 8 cells, x 7 gives 0.94 (stripe 0) and x 8 gives 1.06 (stripe 1).
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
            Color c = color;
            if (pattern == "stripes") {
                c = (static_cast<int>(u * static_cast<float>(n)) % 2) ? color2 : color;
            } else if (pattern == "checks") {
                c = ((static_cast<int>(u * static_cast<float>(n)) +
                      static_cast<int>(v * static_cast<float>(n))) %
                     2)
                        ? color2
                        : color;
            } else if (pattern == "gradient") {
                c = Mix(color, color2, v);
            } else if (pattern == "frame") {
                // Here n is the border's thickness in pixels, not a count of cells.
                const bool border = x < n || y < n || x >= w - n || y >= h - n;
                c = border ? color2 : color;
            } else if (pattern == "noise") {
                c = Hash(x, y) ? color2 : color;
            } else if (pattern == "wheel") {
                // A disc of `cells` segments in turn of the two colours, the first centred on
                // the top; clear outside.
                const float dx = u - 0.5f, dy = v - 0.5f;
                if (dx * dx + dy * dy > 0.25f) {
                    c = Color(0, 0, 0, 0);
                } else {
                    const float turn = std::atan2(dx, dy) / (2.f * 3.14159265f);  // 0 at the top
                    // Rounding rather than truncating centres segment 0 on the top, half of it on
                    // either side.
                    const long k = std::lround(turn * static_cast<float>(n));
                    // The remainder of a negative k is negative, so n is added: with 8 cells, k -1
                    // becomes 7 and takes color2. The colours alternate all the way round only
                    // when n is even.
                    c = ((k % n) + n) % n % 2 ? color2 : color;
                }
            } else if (pattern.rfind("icon:", 0) == 0) {
                // The shape name follows the five characters of "icon:". A pattern that matches no
                // branch keeps the plain `color` set above.
                c = Icon(pattern.substr(5), u, v) ? color : color2;
            }
            Put(pixels_, w, x, y, c);
        }
    return pixels_;
}

}  // namespace sky
