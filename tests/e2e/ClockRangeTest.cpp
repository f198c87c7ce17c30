// Times the trusted clock cannot hold (before 1970, after 2261) are refused with one message that
// says which times it holds: on the command line, by `clock set` and by `clock ±hours`, which
// overflowed the clock's nanoseconds before.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "app/GameHost.h"
#include "e2e/E2E.h"
#include "platform/kits/TrustedClock.h"
#include "platform/store/StoreTestSupport.h"

namespace skyshift {
namespace {

// The whole text is compared, so the limits it names must stay the same as the first and last
// times accepted in the test below.
const std::string kRange =
    "outside the times the clock can hold (1970-01-01 00:00:00 UTC to 2261-12-31 23:59:59 UTC)";

TEST(ClockRange, TheCommandLineAcceptsExactlyWhatItsMessageSays) {
    // The command line takes local time. With the zone set to UTC, the edges of the range can be
    // written exactly; in another zone they would shift by its offset.
    sky::testing::ScopedEnv tz("TZ", "UTC0");
    ::tzset();
    for (const char* held : {"1970-01-01T00:00:00", "2026-06-01T12:00:00", "2261-12-31T23:59:59"}) {
        std::string why;
        EXPECT_TRUE(GameHost::LocalToUtc(held, &why)) << held << ": " << why;
    }
    // One second before 1970 is -1, the value C time functions also return for failure, so -2 is
    // tried beside it.
    for (const char* outside : {"1969-12-31T23:59:59", "1969-12-31T23:59:58", "0001-01-01T00:00:00",
                                "2262-01-01T00:00:00", "9999-12-31T23:59:59"}) {
        std::string why;
        EXPECT_FALSE(GameHost::LocalToUtc(outside, &why)) << outside;
        EXPECT_EQ(why, kRange) << outside;
    }
    std::string why;
    // February 30 is well formed but no date, and gets the format message instead of the range
    // message.
    EXPECT_FALSE(GameHost::LocalToUtc("2026-02-30T10:00:00", &why));
    EXPECT_EQ(why, "expected a date-time YYYY-MM-DDTHH:MM:SS");

    HostOptions o;
    o.clock = "9999-12-31T23:59:59";
    GameHost host;
    std::string error;
    EXPECT_FALSE(host.Init(o, &error));
    EXPECT_EQ(error, "bad --clock \"9999-12-31T23:59:59\": " + kRange);
    ::tzset();
}

TEST(ClockRange, TheConsoleRefusesToMoveTheClockOutOfItsRange) {
    e2e::Run run;
    ASSERT_TRUE(run.ok());
    const auto before = run.host().clock().NowUtc();
    // The huge values overflow any count of nanoseconds. 3000000 hours is about 342 years, which
    // leads past 2261 even from 1970.
    run.Play("clock set 9999-12-31T23:59:59\nclock +1e300\nclock -1e300\nclock +3000000\n");
    const auto errors = run.Events("error");
    ASSERT_EQ(errors.size(), 4u) << run.Dump();
    EXPECT_EQ(errors[0]["text"], "clock: bad date-time 9999-12-31T23:59:59: " + kRange);
    EXPECT_EQ(errors[1]["text"],
              "clock: +1e300 hours would move it outside the times it can hold (" +
                  sky::TrustedClock::Range() + ")");
    EXPECT_NE(errors[2]["text"].get<std::string>().find("-1e300 hours would move it outside"),
              std::string::npos);
    EXPECT_NE(errors[3]["text"].get<std::string>().find("+3000000 hours"), std::string::npos);
    // The clock may run on a little during the commands, so the check allows an hour; a refused
    // move that still took effect would be centuries off.
    EXPECT_LT(std::chrono::abs(run.host().clock().NowUtc() - before), std::chrono::hours(1));
}

}  // namespace
}  // namespace skyshift
