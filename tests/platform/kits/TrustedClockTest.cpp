#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>

#include "platform/core/Log.h"
#include "platform/kits/TrustedClock.h"
#include "platform/store/StoreTestSupport.h"

namespace sky {
namespace {

using namespace std::chrono_literals;
using std::chrono::system_clock;
using testing::TempDir;
using TimePoint = TrustedClock::TimePoint;

// 2024-03-01 12:00:00 UTC.
const TimePoint kMarch = system_clock::from_time_t(1709294400);

// A device clock the test can move.
struct DeviceClock {
    TimePoint now = kMarch;
    std::function<TimePoint()> Source() {
        return [this] { return now; };
    }
};

class TrustedClockTest : public ::testing::Test {
protected:
    // One run of the game: a clock on the shared mark file, started from the device clock.
    std::unique_ptr<TrustedClock> Run() {
        auto c = std::make_unique<TrustedClock>(mark);
        c->SetDeviceClockSource(device.Source());
        return c;
    }
    TempDir dir;
    std::filesystem::path mark = dir / "state" / "clock.mark";
    DeviceClock device;
};

TEST_F(TrustedClockTest, StartsAtTheDeviceClockWithoutAMark) {
    auto c = Run();
    EXPECT_EQ(c->NowUtc(), kMarch);
    EXPECT_FALSE(c->LoadedMark().has_value());
}

TEST_F(TrustedClockTest, KeepsItsPaceWhenTheDeviceClockMovesDuringARun) {
    auto c = Run();
    c->Tick(1s);
    device.now -= 24h;  // the player sets the device clock back a day...
    c->Tick(1s);
    EXPECT_EQ(c->NowUtc(), kMarch + 2s);
    device.now += 72h;  // ...or forward three
    c->Tick(0.5s);
    EXPECT_EQ(c->NowUtc(), kMarch + 2500ms);
}

TEST_F(TrustedClockTest, ARunNeverStartsBeforeTheMarkOfAnEarlierRun) {
    {
        auto first = Run();
        first->Tick(3600s);
        first->SaveMark();
    }
    device.now = kMarch - 48h;  // set back between runs: earns nothing
    auto second = Run();
    EXPECT_EQ(second->NowUtc(), kMarch + 1h);
    ASSERT_TRUE(second->LoadedMark().has_value());
    EXPECT_EQ(*second->LoadedMark(), kMarch + 1h);

    device.now = kMarch + 5h;  // a device clock ahead of the mark is taken as it is
    EXPECT_EQ(Run()->NowUtc(), kMarch + 5h);
    EXPECT_EQ(testing::Mode(mark), 0600u);
}

TEST_F(TrustedClockTest, ManySmallTicksAddUpExactly) {
    auto c = Run();
    for (int i = 0; i < 60 * 60 * 60; ++i) c->Tick(std::chrono::duration<double>(1.0 / 60.0));
    auto error = c->NowUtc() - (kMarch + 1h);
    EXPECT_LT(std::chrono::abs(error), 1us);
}

TEST_F(TrustedClockTest, TickIgnoresStepsThatWouldRunItBackwards) {
    auto c = Run();
    c->Tick(-5s);
    c->Tick(std::chrono::duration<double>(std::numeric_limits<double>::quiet_NaN()));
    c->Tick(std::chrono::duration<double>(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(c->NowUtc(), kMarch);
}

TEST_F(TrustedClockTest, SetAndAdvanceMoveItEitherWay) {
    auto c = Run();
    c->Advance(24h);
    EXPECT_EQ(c->NowUtc(), kMarch + 24h);
    c->Advance(-36h);
    EXPECT_EQ(c->NowUtc(), kMarch - 12h);
    c->Set(kMarch - 365 * 24h);
    EXPECT_EQ(c->NowUtc(), kMarch - 365 * 24h);
    c->Tick(2s);
    EXPECT_EQ(c->NowUtc(), kMarch - 365 * 24h + 2s);
}

TEST_F(TrustedClockTest, ADamagedMarkIsLoggedAndIgnored) {
    {
        auto c = Run();
        c->Advance(1000h);
        c->SaveMark();
    }
    const std::string good = testing::ReadFile(mark);
    std::string wrongSum = good;
    wrongSum[wrongSum.size() - 2] = wrongSum[wrongSum.size() - 2] == '0' ? '1' : '0';
    std::string laterMoment = good;  // a digit changed: the checksum no longer fits
    laterMoment[22] = laterMoment[22] == '9' ? '8' : '9';
    const std::string cases[] = {"",
                                 "\x01\x02garbage\xff",
                                 "skyshift-clock-mark 1",
                                 "skyshift-clock-mark 1 12 34 56",
                                 "skyshift-clock-mark 2 1709294400000000 0",
                                 wrongSum,
                                 laterMoment,
                                 "skyshift-clock-mark 1 -5 0",
                                 "skyshift-clock-mark 1 999999999999999999999999 0",
                                 std::string(5000, '7')};
    for (const auto& bytes : cases) {
        testing::WriteFile(mark, bytes);
        log::Capture capture;
        auto c = Run();
        EXPECT_EQ(c->NowUtc(), kMarch) << bytes;
        EXPECT_FALSE(c->LoadedMark().has_value()) << bytes;
        EXPECT_EQ(capture.Count("clock: ignoring the mark file"), 1) << bytes;
    }
    testing::WriteFile(mark, good);
    EXPECT_EQ(Run()->NowUtc(), kMarch + 1000h);
}

std::string MarkLine(long long micros, long long deviceMicros) {
    const std::string body = "2 " + std::to_string(micros) + " " + std::to_string(deviceMicros);
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : body) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char sum[17];
    std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(h));
    return "skyshift-clock-mark " + body + " " + sum + "\n";
}

// A sound mark (its checksum fits) at a moment the clock cannot hold was read as a moment that
// overflowed the clock's nanoseconds; it is logged and ignored like a damaged one.
TEST_F(TrustedClockTest, AMarkOutsideTheClocksRangeIsLoggedAndIgnored) {
    std::filesystem::create_directories(mark.parent_path());
    const long long kYear2300 = 10413792000LL * 1000000, kYear9999 = 253402300799LL * 1000000;
    for (const auto& line :
         {MarkLine(kYear9999, 0), MarkLine(kYear2300, 0), MarkLine(0, kYear9999)}) {
        testing::WriteFile(mark, line);
        log::Capture capture;
        auto c = Run();
        EXPECT_EQ(c->NowUtc(), kMarch) << line;
        EXPECT_FALSE(c->LoadedMark().has_value()) << line;
        EXPECT_EQ(capture.Count("clock: ignoring the mark file"), 1) << line;
        EXPECT_EQ(
            capture.Count("a moment outside 1970-01-01 00:00:00 UTC to 2261-12-31 23:59:59 UTC"), 1)
            << ::testing::PrintToString(capture.lines());
    }
}

TEST_F(TrustedClockTest, SetAdvanceAndTickStayInsideTheClocksRange) {
    auto c = Run();
    const auto last = system_clock::time_point(std::chrono::seconds(TrustedClock::kLastSecond));
    EXPECT_FALSE(c->Set(last + 1s));
    EXPECT_FALSE(c->Set(system_clock::time_point(-1s)));
    EXPECT_FALSE(c->Advance(std::chrono::duration<double>(1e300)));
    EXPECT_FALSE(c->Advance(std::chrono::duration<double>(-1e300)));
    EXPECT_FALSE(
        c->Advance(std::chrono::duration<double>(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(c->NowUtc(), kMarch);
    EXPECT_TRUE(c->Set(last - 2s));
    c->Tick(std::chrono::duration<double>(1e300));  // stops at the last moment it can hold
    EXPECT_LE(c->NowUtc(), last + 1s);
    EXPECT_GE(c->NowUtc(), last - 2s);
    c->SaveMark();
    EXPECT_TRUE(Run()->LoadedMark().has_value());
}

// A device clock set to a year the clock cannot hold is not believed: the run starts at the mark
// (or at the nearest end of the range without one) and says so.
TEST_F(TrustedClockTest, ADeviceClockOutsideTheRangeIsNotBelieved) {
    {
        auto c = Run();
        c->SaveMark();
    }
    for (int year : {1, 1900, 2300, 9999}) {
        SCOPED_TRACE(year);
        TrustedClock c(mark);
        log::Capture capture;
        c.SetDeviceClockReading([year] {
            return std::chrono::time_point_cast<std::chrono::microseconds>(
                std::chrono::sys_days{std::chrono::year{year} / 1 / 1});
        });
        EXPECT_EQ(c.NowUtc(), kMarch);
        EXPECT_EQ(capture.Count("is not believed"), 1) << ::testing::PrintToString(capture.lines());
    }
}

// Within one boot of the machine, its boot clock counts the time closed exactly, whatever the
// device clock did; after a reboot the device clock counts, but never from the mark's reading.
TEST_F(TrustedClockTest, TheBootClockCountsTheTimeClosedWithinOneBoot) {
    TrustedClock::BootReading boot{"boot-a", 5'000'000};
    auto run = [&] {
        auto c = std::make_unique<TrustedClock>(mark);
        c->SetDeviceClockSource(device.Source());
        c->SetBootClockSource([&] { return std::optional(boot); });
        return c;
    };
    run()->SaveMark();
    boot.us += 10LL * 3600 * 1000000;  // ten real hours closed
    device.now = kMarch - 48h;         // while the device clock went two days back...
    EXPECT_EQ(run()->NowUtc(), kMarch + 10h);
    run()->SaveMark();
    device.now = kMarch + 72h;  // ...or three days ahead
    EXPECT_EQ(run()->NowUtc(), kMarch + 10h);
    run()->SaveMark();
    boot = {"boot-b", 1'000'000};  // a reboot: the device clock, never before the mark
    EXPECT_EQ(run()->NowUtc(), kMarch + 72h);
    device.now = kMarch;
    EXPECT_EQ(run()->NowUtc(), kMarch + 10h);
}

TEST_F(TrustedClockTest, AnEmptyMarkPathKeepsNothing) {
    TrustedClock c{std::filesystem::path()};
    c.SetDeviceClockSource(device.Source());
    c.Advance(10h);
    c.SaveMark();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_EQ(c.NowUtc(), kMarch + 10h);
}

TEST_F(TrustedClockTest, UtcOffsetFollowsTheLocalZone) {
    auto c = Run();
    {
        testing::ScopedEnv tz("TZ", "IST-5:30");  // POSIX form: east of Greenwich is negative
        ::tzset();
        EXPECT_EQ(c->UtcOffset(), 5h + 30min);
        EXPECT_EQ(c->NowLocalSinceEpoch(), kMarch.time_since_epoch() + 5h + 30min);
    }
    {
        testing::ScopedEnv tz("TZ", "UTC0");
        ::tzset();
        EXPECT_EQ(c->UtcOffset(), 0s);
    }
    {
        // Summer time in the zone starts on the last Sunday of March: the offset is the one at
        // the clock's moment, not at the device's.
        testing::ScopedEnv tz("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        ::tzset();
        EXPECT_EQ(c->UtcOffset(), 1h);
        c->Advance(60 * 24h);
        EXPECT_EQ(c->UtcOffset(), 2h);
    }
    ::tzset();
}

TEST(TrustedClockPath, DefaultMarkFileFollowsXdgState) {
    {
        testing::ScopedEnv xdg("XDG_STATE_HOME", "/state"), home("HOME", "/home/p");
        EXPECT_EQ(TrustedClock::DefaultMarkFile(), "/state/skyshift/clock.mark");
    }
    {
        testing::ScopedEnv xdg("XDG_STATE_HOME", nullptr), home("HOME", "/home/p");
        EXPECT_EQ(TrustedClock::DefaultMarkFile(), "/home/p/.local/state/skyshift/clock.mark");
    }
}

}  // namespace
}  // namespace sky
