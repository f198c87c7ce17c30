#include "platform/kits/TrustedClock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
// 9999-12-31T23:59:59Z, the last moment the game's packed date-time can hold.
constexpr std::int64_t kLastSecond = 253402300799;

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

// Version 2 keeps the trusted moment and what the device clock read at that moment.
std::string MarkBody(std::int64_t micros, std::int64_t deviceMicros) {
    return "2 " + std::to_string(micros) + " " + std::to_string(deviceMicros);
}


std::string FormatUtc(system_clock::time_point t) {
    std::time_t s = system_clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&s, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return buf;
}

bool ParseMicros(const std::string& text, long long* out) {
    char* end = nullptr;
    errno = 0;
    long long us = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || errno != 0 || *end != '\0' || us < 0 || us / 1000000 > kLastSecond) return false;
    *out = us;
    return true;
}

system_clock::time_point FromMicros(long long us) {
    return system_clock::time_point(std::chrono::duration_cast<system_clock::duration>(microseconds(us)));
}

// Reads the mark; nullopt with *problem empty when there is none. A mark of version 2 also holds
// what the device clock read when it was saved (*device).
std::optional<system_clock::time_point> ReadMark(const fs::path& file, std::string* problem,
                                                 std::optional<system_clock::time_point>* device) {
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
    std::string magic, version, micros, deviceMicros, sum, rest;
    line >> magic >> version >> micros;
    if (version == "2") line >> deviceMicros;
    line >> sum;
    if (magic != kMagic || (version != "1" && version != "2") || micros.empty() || sum.empty() ||
        (version == "2" && deviceMicros.empty()) || (line >> rest)) {
        *problem = "not a clock mark";
        return std::nullopt;
    }
    long long us = 0, deviceUs = 0;
    if (!ParseMicros(micros, &us) || (version == "2" && !ParseMicros(deviceMicros, &deviceUs))) {
        *problem = "moment out of range";
        return std::nullopt;
    }
    const std::string body = version == "2" ? MarkBody(us, deviceUs) : "1 " + std::to_string(us);
    char expected[17];
    std::snprintf(expected, sizeof expected, "%016llx", static_cast<unsigned long long>(Fnv1a(body)));
    if (sum != expected) {
        *problem = "checksum mismatch";
        return std::nullopt;
    }
    if (version == "2") *device = FromMicros(deviceUs);
    return FromMicros(us);
}


}  // namespace

TrustedClock::TrustedClock(std::filesystem::path markFile)
    : markFile_(std::move(markFile)), device_([] { return system_clock::now(); }) {
    if (!markFile_.empty()) {
        std::string problem;
        mark_ = ReadMark(markFile_, &problem, &markDevice_);
        if (!problem.empty())
            log::Warn("clock: ignoring the mark file {} ({}); starting from the device clock",
                      markFile_.string(), problem);
    }
    Start();
}

std::filesystem::path TrustedClock::DefaultMarkFile() {
    const fs::path state = paths::StateDir();
    return state.empty() ? fs::path() : state / "clock.mark";
}

void TrustedClock::Start() {
    TimePoint device = device_();
    origin_ = device;
    elapsed_ = 0.0;
    if (mark_ && *mark_ > device) {
        // Behind the last run's moment. If the device clock has run on since that moment was
        // saved (it was set back during play, then the game was closed a while), that while is
        // real time and counts; otherwise nothing is known of the time closed and none counts.
        origin_ = *mark_;
        if (markDevice_ && device > *markDevice_) origin_ += device - *markDevice_;
        if (origin_ > device)
            log::Info("clock: the device clock ({}) is behind the last run's moment ({}); starting from {}",
                      FormatUtc(device), FormatUtc(*mark_), FormatUtc(origin_));
        else
            origin_ = device;
    }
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

void TrustedClock::Set(TimePoint utc) {
    origin_ = utc;
    elapsed_ = 0.0;
}

void TrustedClock::Advance(std::chrono::duration<double> d) {
    if (!std::isfinite(d.count())) return;
    origin_ += std::chrono::round<system_clock::duration>(d);
}

void TrustedClock::Tick(std::chrono::duration<double> elapsed) {
    double s = elapsed.count();
    if (!std::isfinite(s) || s <= 0.0) return;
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
    device_ = source ? std::move(source) : [] { return system_clock::now(); };
    Start();
}

void TrustedClock::SaveMark() {
    if (markFile_.empty()) return;
    auto fail = [&](const std::string& why) {
        log::Warn("clock: could not save the mark file {} ({})", markFile_.string(), why);
    };
    if (!markFile_.parent_path().empty() && !paths::MakePrivateDirs(markFile_.parent_path()))
        return fail(std::strerror(errno));
    std::int64_t us = std::chrono::duration_cast<microseconds>(NowUtc().time_since_epoch()).count();
    if (us < 0) us = 0;
    const TimePoint deviceNow = device_();
    std::int64_t deviceUs = std::chrono::duration_cast<microseconds>(deviceNow.time_since_epoch()).count();
    if (deviceUs < 0) deviceUs = 0;
    if (deviceUs / 1000000 > kLastSecond) deviceUs = kLastSecond * 1000000;
    std::string body = MarkBody(us, deviceUs);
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
    mark_ = NowUtc();
    markDevice_ = FromMicros(deviceUs);
}

}  // namespace sky
