#pragma once
// The current date-time as the game trusts it: it starts from the device clock but never before
// the latest moment an earlier run saw, and within a run it moves only with the frame clock, so
// setting the device clock back earns nothing. docs/store.md ("The clock") says what it cannot
// detect.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace sky {

class TrustedClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    // What the device clock reads, in microseconds: any year, even one the clock cannot hold.
    using DeviceTime = std::chrono::sys_time<std::chrono::microseconds>;
    // The machine's boot (its id) and how long it has run, suspended time included.
    struct BootReading {
        std::string id;
        std::int64_t us = 0;
    };
    // The times the clock can hold, in seconds since 1970-01-01 UTC: from 1970-01-01 00:00:00 to
    // 2261-12-31 23:59:59 UTC (a nanosecond clock ends in April 2262).
    static constexpr std::int64_t kFirstSecond = 0;
    static constexpr std::int64_t kLastSecond = 9214646399;
    static bool Holds(double unixSeconds);
    static std::string Range();  // "1970-01-01 00:00:00 UTC to 2261-12-31 23:59:59 UTC"

    // markFile: where the latest trusted moment of earlier runs is kept (the host's own file,
    // default $XDG_STATE_HOME/skyshift/clock.mark); empty path = keep nothing (tests).
    explicit TrustedClock(std::filesystem::path markFile = DefaultMarkFile());
    static std::filesystem::path DefaultMarkFile();

    TimePoint NowUtc() const;
    // Local offset from universal time at NowUtc().
    std::chrono::seconds UtcOffset() const;
    // NowUtc() + UtcOffset(): seconds since 1970-01-01 counted in local time.
    std::chrono::system_clock::duration NowLocalSinceEpoch() const;

    // Tests and the console: jump to this moment / move by +/- d. False, and nothing moves, when
    // the result lies outside Range() (or d is not finite).
    bool Set(TimePoint utc);
    bool Advance(std::chrono::duration<double> d);
    bool CanAdvance(std::chrono::duration<double> d) const;
    // The host calls this every frame with the elapsed time, so within one run the clock advances
    // with a monotonic source, never with the device clock. Negative or non-finite steps are
    // ignored.
    void Tick(std::chrono::duration<double> elapsed);
    // Tests simulate the device clock. The starting point is taken again from the new source
    // (still never before the mark), so call it before the run starts.
    void SetDeviceClockSource(std::function<TimePoint()> source);
    // The same for readings of any year. A simulated device has no boot clock: the run starts
    // as after a reboot unless SetBootClockSource gives one.
    void SetDeviceClockReading(std::function<DeviceTime()> source);
    void SetBootClockSource(std::function<std::optional<BootReading>()> source);
    // Writes the latest trusted moment (called on scene changes and at exit).
    void SaveMark();

    // The latest mark read at construction or saved since, if there is a sound one.
    std::optional<TimePoint> LoadedMark() const { return mark_; }
    const std::filesystem::path& markFile() const { return markFile_; }

private:
    void Start();

    std::filesystem::path markFile_;
    std::function<DeviceTime()> device_;
    std::function<std::optional<BootReading>()> boot_;
    std::optional<TimePoint> mark_;
    std::optional<BootReading> markBoot_;  // the boot clock when the mark was saved
    TimePoint origin_{};
    // Seconds moved since origin_, kept apart so that sixty small frame steps a second do not
    // each lose a rounding to the clock's tick.
    double elapsed_ = 0.0;
};

}  // namespace sky
