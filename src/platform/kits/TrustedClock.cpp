#include "platform/kits/TrustedClock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using std::chrono::microseconds;
using std::chrono::system_clock;

constexpr const char* kMagic = "skyshift-clock-mark";
constexpr std::int64_t kMicro = 1000000;

// A checksum on the line tells a damaged mark from a moment far in the future, which would
// otherwise hold the clock there for good.
std::uint64_t Fnv1a(std::string_view text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Version 2 keeps the trusted moment and what the device clock read at that moment; version 3
// adds the machine's boot and its boot clock then ("-" and 0 when unknown).
std::string MarkBody(std::int64_t micros, std::int64_t deviceMicros, const std::string& boot,
                     std::int64_t bootMicros) {
    return "3 " + std::to_string(micros) + " " + std::to_string(deviceMicros) + " " + boot + " " +
           std::to_string(bootMicros);
}

std::string FormatUtc(std::int64_t unixSeconds) {
    const std::time_t s = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    if (!gmtime_r(&s, &tm)) return std::to_string(unixSeconds) + " s since 1970";
    char buf[48];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return buf;
}

std::string FormatUtc(system_clock::time_point t) {
    return FormatUtc(std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count());
}

bool HeldMicros(std::int64_t us) {
    return us >= TrustedClock::kFirstSecond * kMicro &&
           us < (TrustedClock::kLastSecond + 1) * kMicro;
}

// Digits only (no sign, no spaces), and a moment the clock can hold.
bool ParseMicros(const std::string& text, long long* out) {
    if (text.empty() || text.size() > 19 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    const long long us = std::strtoll(text.c_str(), nullptr, 10);
    if (errno != 0 || !HeldMicros(us)) return false;
    *out = us;
    return true;
}

system_clock::time_point FromMicros(long long us) {
    return system_clock::time_point(
        std::chrono::duration_cast<system_clock::duration>(microseconds(us)));
}

std::int64_t ToMicros(system_clock::time_point t) {
    return std::chrono::duration_cast<microseconds>(t.time_since_epoch()).count();
}

struct Mark {
    system_clock::time_point moment;
    std::optional<TrustedClock::BootReading> boot;
};

// Reads the mark; nullopt with *problem empty when there is none.
std::optional<Mark> ReadMark(const fs::path& file, std::string* problem) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (errno != ENOENT) *problem = std::strerror(errno);
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.size() > 200) {
        *problem = "too long";
        return std::nullopt;
    }
    std::istringstream line(text);
    std::string magic, version, micros, deviceMicros, boot, bootMicros, sum, rest;
    line >> magic >> version >> micros;
    if (version == "2" || version == "3") line >> deviceMicros;
    if (version == "3") line >> boot >> bootMicros;
    line >> sum;
    if (magic != kMagic || (version != "1" && version != "2" && version != "3") || micros.empty() ||
        sum.empty() || (version != "1" && deviceMicros.empty()) ||
        (version == "3" && (boot.empty() || bootMicros.empty())) || (line >> rest)) {
        *problem = "not a clock mark";
        return std::nullopt;
    }
    long long us = 0, deviceUs = 0, bootUs = 0;
    if (!ParseMicros(micros, &us) || (version != "1" && !ParseMicros(deviceMicros, &deviceUs))) {
        *problem = "a moment outside " + TrustedClock::Range();
        return std::nullopt;
    }
    if (version == "3" && (bootMicros.size() > 19 ||
                           bootMicros.find_first_not_of("0123456789") != std::string::npos)) {
        *problem = "not a clock mark";
        return std::nullopt;
    }
    if (version == "3") bootUs = std::strtoll(bootMicros.c_str(), nullptr, 10);
    const std::string body = version == "3" ? MarkBody(us, deviceUs, boot, bootUs)
                             : version == "2"
                                 ? "2 " + std::to_string(us) + " " + std::to_string(deviceUs)
                                 : "1 " + std::to_string(us);
    char expected[17];
    std::snprintf(expected, sizeof expected, "%016llx",
                  static_cast<unsigned long long>(Fnv1a(body)));
    if (sum != expected) {
        *problem = "checksum mismatch";
        return std::nullopt;
    }
    Mark m{FromMicros(us), std::nullopt};
    if (version == "3" && boot != "-") m.boot = TrustedClock::BootReading{boot, bootUs};
    return m;
}

TrustedClock::DeviceTime SystemDeviceClock() {
    // Not system_clock::now(): its nanoseconds overflow for a device clock set past 2262 or
    // before 1678, and the reading comes back as some other year.
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return TrustedClock::DeviceTime(
        microseconds(static_cast<std::int64_t>(ts.tv_sec) * kMicro + ts.tv_nsec / 1000));
}

std::optional<TrustedClock::BootReading> SystemBootClock() {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string id;
    if (!(in >> id) || id.size() > 64 || id.find_first_of(" \t") != std::string::npos)
        return std::nullopt;
    timespec ts{};
    if (::clock_gettime(CLOCK_BOOTTIME, &ts) != 0) return std::nullopt;
    return TrustedClock::BootReading{
        id, static_cast<std::int64_t>(ts.tv_sec) * kMicro + ts.tv_nsec / 1000};
}

}  // namespace

TrustedClock::TrustedClock(std::filesystem::path markFile)
    : markFile_(std::move(markFile)), device_(SystemDeviceClock), boot_(SystemBootClock) {
    if (!markFile_.empty()) {
        std::string problem;
        if (auto m = ReadMark(markFile_, &problem)) {
            mark_ = m->moment;
            markBoot_ = m->boot;
        }
        if (!problem.empty())
            log::Warn("clock: ignoring the mark file {} ({}); starting from the device clock",
                      markFile_.string(), problem);
    }
    Start();
}

bool TrustedClock::Holds(double unixSeconds) {
    return std::isfinite(unixSeconds) && unixSeconds >= static_cast<double>(kFirstSecond) &&
           unixSeconds < static_cast<double>(kLastSecond + 1);
}

std::string TrustedClock::Range() {
    return FormatUtc(kFirstSecond) + " to " + FormatUtc(kLastSecond);
}

std::filesystem::path TrustedClock::DefaultMarkFile() {
    const fs::path state = paths::StateDir();
    return state.empty() ? fs::path() : state / "clock.mark";
}

void TrustedClock::Start() {
    elapsed_ = 0.0;
    const std::int64_t deviceUs = device_().time_since_epoch().count();
    // A reading the clock cannot hold (year 1, 2300, 9999) is not believed at all.
    std::optional<TimePoint> device;
    if (HeldMicros(deviceUs))
        device = FromMicros(deviceUs);
    else
        log::Warn("clock: the device clock reads {}, outside {}; it is not believed",
                  FormatUtc(deviceUs / kMicro), Range());
    if (!mark_) {
        origin_ = device ? *device
                         : FromMicros(deviceUs < 0 ? kFirstSecond * kMicro : kLastSecond * kMicro);
        return;
    }
    const std::optional<BootReading> boot = boot_ ? boot_() : std::nullopt;
    if (markBoot_ && boot && boot->id == markBoot_->id && boot->us >= markBoot_->us) {
        // The same boot of the machine: its boot clock, which no one sets, says exactly how much
        // real time passed since the mark, whatever the device clock did meanwhile.
        const std::int64_t sinceUs =
            std::min(boot->us - markBoot_->us, kLastSecond * kMicro - ToMicros(*mark_));
        origin_ =
            *mark_ + std::chrono::duration_cast<system_clock::duration>(microseconds(sinceUs));
    } else {
        // Another boot: the device clock, but never before the mark. The time closed is counted
        // from the game's own clock, never from what the device read at the mark: a device that
        // was wrong then (1970, year 1) and is right now would otherwise add decades.
        origin_ = device ? std::max(*mark_, *device) : *mark_;
    }
    if (device && std::chrono::abs(origin_ - *device) > std::chrono::minutes(1))
        log::Info("clock: the device clock reads {}; starting from {} (the last run's moment {}{})",
                  FormatUtc(*device), FormatUtc(origin_), FormatUtc(*mark_),
                  origin_ > *mark_ ? " and the real time since" : "");
}

TrustedClock::TimePoint TrustedClock::NowUtc() const {
    auto d = std::chrono::round<system_clock::duration>(std::chrono::duration<double>(elapsed_));
    return origin_ + d;
}

std::chrono::seconds TrustedClock::UtcOffset() const {
    std::time_t t = system_clock::to_time_t(NowUtc());
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return std::chrono::seconds(0);
    return std::chrono::seconds(tm.tm_gmtoff);
}

std::chrono::system_clock::duration TrustedClock::NowLocalSinceEpoch() const {
    return NowUtc().time_since_epoch() + UtcOffset();
}

bool TrustedClock::Set(TimePoint utc) {
    const std::int64_t us = ToMicros(utc);
    if (!HeldMicros(us)) return false;
    origin_ = utc;
    elapsed_ = 0.0;
    return true;
}

bool TrustedClock::CanAdvance(std::chrono::duration<double> d) const {
    const double now = static_cast<double>(ToMicros(NowUtc())) / kMicro;
    return std::isfinite(d.count()) && Holds(now + d.count());
}

bool TrustedClock::Advance(std::chrono::duration<double> d) {
    if (!CanAdvance(d)) return false;
    origin_ += std::chrono::round<system_clock::duration>(d);
    return true;
}

void TrustedClock::Tick(std::chrono::duration<double> elapsed) {
    double s = elapsed.count();
    if (!std::isfinite(s) || s <= 0.0) return;
    // The clock stops at the last moment it can hold rather than run past it.
    const double room = static_cast<double>(kLastSecond + 1) -
                        static_cast<double>(ToMicros(origin_)) / kMicro - elapsed_ - 1e-3;
    if (s > room) s = std::max(0.0, room);
    elapsed_ += s;
    // Fold whole seconds into the origin so the sum keeps its sub-microsecond precision however
    // long the run.
    if (elapsed_ >= 1.0) {
        double whole = std::floor(elapsed_);
        origin_ += std::chrono::seconds(static_cast<std::int64_t>(whole));
        elapsed_ -= whole;
    }
}

void TrustedClock::SetDeviceClockSource(std::function<TimePoint()> source) {
    if (!source) return SetDeviceClockReading(nullptr);
    SetDeviceClockReading([source = std::move(source)] {
        return std::chrono::time_point_cast<microseconds>(source());
    });
}

void TrustedClock::SetDeviceClockReading(std::function<DeviceTime()> source) {
    const bool simulated = static_cast<bool>(source);
    device_ = simulated ? std::move(source) : SystemDeviceClock;
    // A simulated device has no boot clock unless the test gives one.
    boot_ = simulated ? nullptr : std::function<std::optional<BootReading>()>(SystemBootClock);
    Start();
}

void TrustedClock::SetBootClockSource(std::function<std::optional<BootReading>()> source) {
    boot_ = std::move(source);
    Start();
}

void TrustedClock::SaveMark() {
    if (markFile_.empty()) return;
    auto fail = [&](const std::string& why) {
        log::Warn("clock: could not save the mark file {} ({})", markFile_.string(), why);
    };
    if (!markFile_.parent_path().empty() && !paths::MakePrivateDirs(markFile_.parent_path()))
        return fail(std::strerror(errno));
    const std::int64_t us =
        std::clamp<std::int64_t>(ToMicros(NowUtc()), kFirstSecond * kMicro, kLastSecond * kMicro);
    // What the device read, for the record (a reading outside the clock's range is kept at its
    // nearest end).
    const std::int64_t deviceUs = std::clamp<std::int64_t>(
        device_().time_since_epoch().count(), kFirstSecond * kMicro, kLastSecond * kMicro);
    const std::optional<BootReading> boot = boot_ ? boot_() : std::nullopt;
    std::string body = MarkBody(us, deviceUs, boot ? boot->id : "-", boot ? boot->us : 0);
    char sum[17];
    std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(Fnv1a(body)));
    std::string text = std::string(kMagic) + " " + body + " " + sum + "\n";

    // Written beside and renamed over, so a crash leaves the old mark or the new one.
    fs::path fresh = markFile_.string() + ".new";
    int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail(std::strerror(errno));
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
              ::fsync(fd) == 0;
    int e = errno;
    ::close(fd);
    if (!ok || ::rename(fresh.c_str(), markFile_.c_str()) != 0) {
        if (ok) e = errno;
        ::unlink(fresh.c_str());
        return fail(std::strerror(e));
    }
    mark_ = FromMicros(us);
    markBoot_ = boot;
}

}  // namespace sky
