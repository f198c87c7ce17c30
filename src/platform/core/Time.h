#pragma once
// Game time. Kept as integer nanoseconds so long runs do not drift; read as float seconds.
#include <cstdint>

namespace sky {

struct GameClock {
    static constexpr std::int64_t kSecond = 1'000'000'000;
    static constexpr std::int64_t kFixedStep = 20'000'000;  // 0.02 s
    static constexpr std::int64_t kMaxFrame = kSecond / 3;  // a long frame is clamped
    std::int64_t scaled = 0;                                // game time
    std::int64_t unscaled = 0;                              // real (simulated) time
    std::int64_t deltaScaled = 0;
    std::int64_t deltaUnscaled = 0;
    std::int64_t fixedAccumulator = 0;
    std::int64_t fixedTime = 0;  // scaled time at the current fixed step
    float timeScale = 1.f;
    std::uint64_t frame = 0;
    bool inFixedStep = false;

    static float Seconds(std::int64_t ns) {
        return static_cast<float>(static_cast<double>(ns) / kSecond);
    }
    static std::int64_t Ticks(double seconds) {
        return static_cast<std::int64_t>(seconds * kSecond + (seconds >= 0 ? 0.5 : -0.5));
    }
    // A wait written in float seconds, to the nearest microsecond: 0.3f is 0.300000012 as a
    // float, and read to the nanosecond it would end a frame late.
    static std::int64_t Duration(float seconds) {
        const double us = static_cast<double>(seconds) * 1e6;
        return static_cast<std::int64_t>(us + (us >= 0 ? 0.5 : -0.5)) * 1000;
    }
};

// The game's view of time, for the Runtime being stepped.
class Time {
public:
    static float deltaTime();  // scaled; the fixed step inside a fixed step
    static float unscaledDeltaTime();
    static float time();  // scaled seconds since start
    static double timeAsDouble();
    static float unscaledTime();
    static float fixedDeltaTime();
    static float timeScale();
    static void SetTimeScale(float scale);  // clamped to >= 0
    static std::uint64_t frameCount();
};

}  // namespace sky
