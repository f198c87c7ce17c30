#include "garage/PackedDateTime.h"

#include <charconv>
#include <ctime>

namespace skyshift::packed {

namespace {
constexpr std::uint64_t kLocalBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kUtcBit = std::uint64_t{1} << 62;

bool InRange(std::int64_t ticks) {
    return ticks >= kMinTicks && ticks <= kMaxTicks;
}
}  // namespace

std::int64_t SystemOffsetAt(std::int64_t utcTicks) {
    // Outside what time_t and the zone database describe, the offset of the nearest end serves.
    const std::int64_t seconds = (utcTicks - kUnixEpochTicks) / kTicksPerSecond;
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return 0;
    return static_cast<std::int64_t>(tm.tm_gmtoff) * kTicksPerSecond;
}

std::int64_t Pack(const DateTime& t, const OffsetAt& offsetAt) {
    const std::uint64_t ticks =
        static_cast<std::uint64_t>(t.ticks) & static_cast<std::uint64_t>(kTicksMask);
    switch (t.kind) {
        case DateTimeKind::Unspecified:
            return static_cast<std::int64_t>(ticks);
        case DateTimeKind::Utc:
            return static_cast<std::int64_t>(ticks | kUtcBit);
        case DateTimeKind::Local:
            break;
    }
    // The offset of this very moment: found from the universal instant the local time names
    // (one step is enough away from the hour a clock change repeats or skips).
    const std::int64_t guess = t.ticks - (offsetAt ? offsetAt(t.ticks) : 0);
    const std::int64_t offset = offsetAt ? offsetAt(guess) : 0;
    std::int64_t utc = t.ticks - offset;
    if (utc < 0) utc += kTicksCeiling;
    return static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(utc) & static_cast<std::uint64_t>(kTicksMask)) | kLocalBit);
}

std::optional<DateTime> Unpack(std::int64_t value, const OffsetAt& offsetAt) {
    const std::uint64_t bits = static_cast<std::uint64_t>(value);
    std::int64_t ticks = static_cast<std::int64_t>(bits & static_cast<std::uint64_t>(kTicksMask));
    if (bits & kLocalBit) {
        // The writer wraps a universal instant before year 1 (a local time early on 0001-01-01
        // east of Greenwich) to the top of the range; unwrap it.
        if (ticks > kTicksCeiling - kTicksPerDay) ticks -= kTicksCeiling;
        ticks += offsetAt ? offsetAt(ticks) : 0;
        if (!InRange(ticks)) return std::nullopt;
        return DateTime{ticks, DateTimeKind::Local};
    }
    if (!InRange(ticks)) return std::nullopt;
    return DateTime{ticks, (bits & kUtcBit) ? DateTimeKind::Utc : DateTimeKind::Unspecified};
}

std::optional<std::int64_t> UtcTicks(std::int64_t value, const OffsetAt& offsetAt) {
    const std::uint64_t bits = static_cast<std::uint64_t>(value);
    if (bits & kLocalBit) {
        std::int64_t ticks =
            static_cast<std::int64_t>(bits & static_cast<std::uint64_t>(kTicksMask));
        if (ticks > kTicksCeiling - kTicksPerDay) ticks -= kTicksCeiling;  // as Unpack unwraps it
        if (!Unpack(value, offsetAt)) return std::nullopt;
        return ticks;
    }
    const auto t = Unpack(value, offsetAt);
    if (!t) return std::nullopt;
    if (t->kind == DateTimeKind::Utc) return t->ticks;
    const std::int64_t local = Pack(DateTime{t->ticks, DateTimeKind::Local}, offsetAt);
    return UtcTicks(local, offsetAt);
}

std::string Format(std::int64_t value) {
    return std::to_string(value);
}

std::optional<std::int64_t> Parse(std::string_view text) {
    std::int64_t v = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first == last) return std::nullopt;
    auto [end, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || end != last) return std::nullopt;
    return v;
}

double HoursBetween(const DateTime& from, const DateTime& to) {
    constexpr double kHoursPerTick = 1.0 / 36'000'000'000.0;
    return static_cast<double>(to.ticks - from.ticks) * kHoursPerTick;
}

}  // namespace skyshift::packed
