#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "garage/PackedDateTime.h"

namespace skyshift {
namespace {

using namespace packed;

constexpr std::int64_t kHour = kTicksPerHour;
// 2024-01-10 12:00:00
constexpr std::int64_t kJan2024 = kUnixEpochTicks + 1704888000LL * kTicksPerSecond;

OffsetAt Fixed(std::int64_t offset) {
    return [offset](std::int64_t) { return offset; };
}

TEST(PackedDateTimeTest, KindsRoundTripWithTheirBits) {
    struct Case {
        DateTime t;
        std::int64_t offset;
        std::int64_t packedValue;
    };
    const Case cases[] = {
        {{kJan2024, DateTimeKind::Unspecified}, 0, kJan2024},
        {{kJan2024, DateTimeKind::Utc}, 0, kJan2024 | (std::int64_t{1} << 62)},
        // A local time is stored as its universal instant with bit 63 set: a negative number.
        {{kJan2024, DateTimeKind::Local},
         2 * kHour,
         static_cast<std::int64_t>(static_cast<std::uint64_t>(kJan2024 - 2 * kHour) |
                                   (std::uint64_t{1} << 63))},
        {{kJan2024, DateTimeKind::Local},
         -5 * kHour,
         static_cast<std::int64_t>(static_cast<std::uint64_t>(kJan2024 + 5 * kHour) |
                                   (std::uint64_t{1} << 63))},
        // Early on the first day east of Greenwich the universal instant lies before year 1:
        // it wraps to the top of the range and back.
        {{kHour, DateTimeKind::Local},
         3 * kHour,
         static_cast<std::int64_t>(static_cast<std::uint64_t>(kTicksCeiling - 2 * kHour) |
                                   (std::uint64_t{1} << 63))},
        {{kMaxTicks, DateTimeKind::Utc}, 0, kMaxTicks | (std::int64_t{1} << 62)},
        {{0, DateTimeKind::Unspecified}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t.ticks);
        const std::int64_t v = Pack(c.t, Fixed(c.offset));
        EXPECT_EQ(v, c.packedValue);
        EXPECT_EQ(Unpack(v, Fixed(c.offset)), c.t);
        EXPECT_EQ(Parse(Format(v)), v);
    }
    EXPECT_LT(Pack({kJan2024, DateTimeKind::Local}, Fixed(0)), 0);
}

TEST(PackedDateTimeTest, ALocalMomentKeepsItsInstantAcrossATimeZoneChange) {
    const std::int64_t v = Pack({kJan2024, DateTimeKind::Local}, Fixed(1 * kHour));
    // Read back two hours further east: the same instant, two hours later on the wall clock.
    EXPECT_EQ(Unpack(v, Fixed(3 * kHour))->ticks, kJan2024 + 2 * kHour);
}

TEST(PackedDateTimeTest, BothBitsSetReadAsLocal) {
    const std::int64_t v =
        static_cast<std::int64_t>(static_cast<std::uint64_t>(kJan2024) | (std::uint64_t{3} << 62));
    EXPECT_EQ(Unpack(v, Fixed(kHour)), (DateTime{kJan2024 + kHour, DateTimeKind::Local}));
}

TEST(PackedDateTimeTest, TicksOutsideYears1To9999AreRejected) {
    EXPECT_FALSE(Unpack(kMaxTicks + 1, Fixed(0)));
    EXPECT_FALSE(Unpack((kMaxTicks + 1) | (std::int64_t{1} << 62), Fixed(0)));
    // A local value whose offset carries it past the end or before the start.
    const auto local = [](std::int64_t utc) {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(utc) |
                                         (std::uint64_t{1} << 63));
    };
    EXPECT_FALSE(Unpack(local(kMaxTicks), Fixed(kHour)));
    EXPECT_FALSE(Unpack(local(0), Fixed(-kHour)));
    EXPECT_TRUE(Unpack(local(kMaxTicks), Fixed(0)));
    // Bits 0-61 all set: beyond the range, not a wrapped negative instant.
    EXPECT_FALSE(Unpack(kTicksMask - kTicksPerDay, Fixed(0)));
}

TEST(PackedDateTimeTest, OnlyAWholeSignedDecimalParses) {
    EXPECT_EQ(Parse("-8584915880854775808"), -8584915880854775808LL);
    EXPECT_EQ(Parse("0"), 0);
    EXPECT_EQ(Parse("-9223372036854775808"), INT64_MIN);
    for (const char* bad :
         {"", "-", "12a", " 12", "12 ", "9223372036854775808", "1e5", "0x10", "+5"})
        EXPECT_FALSE(Parse(bad)) << bad;
}

TEST(PackedDateTimeTest, EveryMomentRoundTripsAndNoValueBreaksTheReader) {
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<std::int64_t> ticks(kMinTicks, kMaxTicks);
    std::uniform_int_distribution<std::int64_t> offsets(-14 * kHour, 14 * kHour);
    std::uniform_int_distribution<int> kinds(0, 2);
    for (int i = 0; i < 20000; ++i) {
        const std::int64_t off = offsets(rng) / kTicksPerSecond * kTicksPerSecond;
        const DateTime t{ticks(rng), static_cast<DateTimeKind>(kinds(rng))};
        const auto back = Unpack(Pack(t, Fixed(off)), Fixed(off));
        ASSERT_EQ(back, t) << t.ticks << " offset " << off;
        // Any 64-bit value either reads as a moment in range or is refused.
        const auto any = Unpack(static_cast<std::int64_t>(rng()), Fixed(off));
        if (any) {
            ASSERT_TRUE(any->ticks >= kMinTicks && any->ticks <= kMaxTicks);
        }
    }
}

TEST(PackedDateTimeTest, HoursAreTheTickDifference) {
    EXPECT_DOUBLE_EQ(HoursBetween({0, DateTimeKind::Local}, {24 * kHour, DateTimeKind::Local}),
                     24.0);
    EXPECT_DOUBLE_EQ(HoursBetween({kHour, DateTimeKind::Local}, {0, DateTimeKind::Local}), -1.0);
}

}  // namespace
}  // namespace skyshift
