/*
 * Turns the host's trusted clock into the garage's tick-based date-times. Now and NowUtc both get
 * the clock through Clock, which installs a fallback when the host gave none, then count
 * 100-nanosecond steps from 1970 and shift them to year 1.
 */
#include "garage/GarageTime.h"

#include <chrono>
#include <memory>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/kits/TrustedClock.h"

namespace skyshift {

sky::TrustedClock& GarageTime::Clock(sky::Runtime& rt) {
    if (auto* c = rt.service<sky::TrustedClock>()) return *c;
    sky::log::Warn("garage: no trusted clock was provided; using the device clock without a mark");
    auto clock = std::make_shared<sky::TrustedClock>(std::filesystem::path());
    // The Runtime has to keep a share of the clock: the returned reference outlives this local
    // pointer.
    rt.Provide<sky::TrustedClock>(clock);
    return *clock;
}

DateTime GarageTime::Now(sky::Runtime& rt) {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    // Floor, not a cut toward zero, so a moment before 1970 also goes to the earlier tick.
    const auto sinceEpoch = std::chrono::floor<Ticks>(Clock(rt).NowLocalSinceEpoch());
    return DateTime{packed::kUnixEpochTicks + sinceEpoch.count(), DateTimeKind::Local};
}

DateTime GarageTime::NowUtc(sky::Runtime& rt) {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    const auto sinceEpoch = std::chrono::floor<Ticks>(Clock(rt).NowUtc().time_since_epoch());
    return DateTime{packed::kUnixEpochTicks + sinceEpoch.count(), DateTimeKind::Utc};
}

}  // namespace skyshift
