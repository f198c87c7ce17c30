#pragma once
// The date-time kept under "TimeString": a signed 64-bit value written as decimal text.
//   bits 0-61  ticks: 100-nanosecond units since 0001-01-01 00:00:00
//   bits 62-63 kind: 00 unspecified, 01 universal time, 10 or 11 local time
// A local time is stored as the ticks of the same instant in universal time, so that it still
// means the same moment when the device's time zone changes; reading adds the offset back.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace skyshift {

enum class DateTimeKind : int { Unspecified = 0, Utc = 1, Local = 2 };

struct DateTime {
    std::int64_t ticks = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;
    bool operator==(const DateTime&) const = default;
};

namespace packed {

inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
inline constexpr std::int64_t kTicksPerHour = kTicksPerSecond * 3600;
inline constexpr std::int64_t kTicksPerDay = kTicksPerHour * 24;
inline constexpr std::int64_t kMinTicks = 0;
// 9999-12-31 23:59:59.9999999
inline constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;
// 1970-01-01 00:00:00
inline constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;
inline constexpr std::int64_t kTicksMask = (std::int64_t{1} << 62) - 1;
inline constexpr std::int64_t kTicksCeiling = std::int64_t{1} << 62;

// The local offset from universal time, in ticks, at a universal-time instant (in ticks).
using OffsetAt = std::function<std::int64_t(std::int64_t utcTicks)>;

// The device's time zone, as the C library knows it.
std::int64_t SystemOffsetAt(std::int64_t utcTicks);

// The packed value of a date-time; a local one is converted with offsetAt(local instant - its
// offset) (the offset of the moment itself).
std::int64_t Pack(const DateTime& t, const OffsetAt& offsetAt);
// Back from a packed value; nullopt when the ticks (after the local offset) fall outside
// 0001-01-01 to 9999-12-31.
std::optional<DateTime> Unpack(std::int64_t value, const OffsetAt& offsetAt);

// Decimal text, with a leading minus sign when negative.
std::string Format(std::int64_t value);
// The same back; nullopt unless the whole text is one signed decimal 64-bit integer.
std::optional<std::int64_t> Parse(std::string_view text);

// The universal-time ticks a packed value holds: those stored for a local or a universal moment;
// an unspecified one is taken as local time. nullopt outside the years 1 to 9999.
std::optional<std::int64_t> UtcTicks(std::int64_t value, const OffsetAt& offsetAt);

// Hours from `from` to `to` as a double (the tick difference times 1 / 36,000,000,000). Give it
// universal-time moments: between two local readings a clock change would add or drop an hour.
double HoursBetween(const DateTime& from, const DateTime& to);

}  // namespace packed
}  // namespace skyshift
