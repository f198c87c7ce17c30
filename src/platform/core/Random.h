#pragma once
// The game's one random source, seedable so that a run can be replayed.
#include <cstdint>
#include <random>

#include "platform/core/Math.h"

namespace sky {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
    void Seed(std::uint64_t seed) { engine_.seed(seed); }
    int Range(int minInclusive, int maxExclusive);        // [a, b); a when b <= a
    float Range(float minInclusive, float maxInclusive);  // [a, b]
    float Value() { return Range(0.f, 1.f); }
    Quat RotationUniform();
    Vec3 InsideUnitSphere();

private:
    std::mt19937_64 engine_;
};

}  // namespace sky
