#include "platform/core/Random.h"

#include <cmath>

namespace sky {

// Distributions are written out rather than taken from <random>, whose results differ
// between standard libraries: a seed must give the same game everywhere.
int Random::Range(int a, int b) {
    if (b <= a) return a;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    std::uint64_t r;
    do r = engine_();
    while (r >= limit);
    return static_cast<int>(a + static_cast<std::int64_t>(r % span));
}

float Random::Range(float a, float b) {
    const double u = static_cast<double>(engine_() >> 11) / static_cast<double>((1ull << 53) - 1);
    return static_cast<float>(a + (b - a) * u);
}

Quat Random::RotationUniform() {
    // Shoemake's method.
    const float u1 = Range(0.f, 1.f), u2 = Range(0.f, 1.f), u3 = Range(0.f, 1.f);
    const float s1 = std::sqrt(1 - u1), s2 = std::sqrt(u1);
    const float t1 = 2 * glm::pi<float>() * u2, t2 = 2 * glm::pi<float>() * u3;
    return glm::normalize(
        Quat(s2 * std::cos(t2), s1 * std::sin(t1), s1 * std::cos(t1), s2 * std::sin(t2)));
}

Vec3 Random::InsideUnitSphere() {
    while (true) {
        Vec3 v{Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f)};
        if (glm::dot(v, v) <= 1.f) return v;
    }
}

}  // namespace sky
