// The player moves the device clock to get the next car or the next spin early. One table of
// cases, each played against the garage's timed unlock and the spin wheel: the game runs on the
// trusted clock (its mark in a temporary directory), the device clock is a variable, and real
// time passes either in play (the host ticks the clock) or with the game closed.
//
// For each case the test finds, hour by hour of real time, when the next car opens and when the
// wheel may spin again. The rules: never before 24 real hours, and a clock that went back never
// makes the wait longer than 24 hours. The machine has a boot clock that counts real time; within
// one boot it tells the clock how long the game was closed. Across a reboot only the device clock
// is left, and what an offline clock cannot tell then (docs/store.md, "The clock") is listed as
// known gaps with what they do today, so that a change either way shows here.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "garage/GarageFixture.h"
#include "garage/VehicleSelection.h"
#include "menus/SpinWheel.h"
#include "platform/kits/TrustedClock.h"
#include "platform/store/Prefs.h"
#include "platform/store/StoreTestSupport.h"
#include "progress/Keys.h"

namespace skyshift {
namespace {

using namespace std::chrono_literals;
using Clock = TrustedClock;

enum class Op {
    Play,      // real hours pass in play: the host ticks the clock, the device clock runs too
    Closed,    // the game is quit, real hours pass, the game starts again
    Device,    // the player moves the device clock by this many hours
    DeviceAt,  // while the game is closed the device clock is set to 1 January of this year
               // (0: right again, but a minute slow, as a clock set by hand is), and it starts
    Reboot,    // the game is quit, the machine restarts (its boot clock starts again), it starts
};
struct Move {
    Op op;
    double hours;  // or the year
};
struct Case {
    const char* name;
    std::vector<Move> steps;
    int expectedHours;  // real hours from the start of the wait until it is over
    const char* gap;    // why an offline clock cannot do better; null when the rule holds
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"no tampering, a restart between", {{Op::Play, 10}, {Op::Closed, 10}}, 24, nullptr},
        {"forward 25 h in play", {{Op::Play, 1}, {Op::Device, 25}, {Op::Play, 1}}, 24, nullptr},
        {"back 48 h in play", {{Op::Play, 1}, {Op::Device, -48}, {Op::Play, 1}}, 24, nullptr},
        {"back 48 h while closed",
         {{Op::Play, 1}, {Op::Closed, 0}, {Op::Device, -48}, {Op::Closed, 0}},
         24,
         nullptr},
        {"back 48 h in play, then a restart",
         {{Op::Play, 1}, {Op::Device, -48}, {Op::Play, 1}, {Op::Closed, 0}},
         24,
         nullptr},
        {"forward 25 h then back in play",
         {{Op::Play, 1}, {Op::Device, 25}, {Op::Play, 1}, {Op::Device, -25}, {Op::Play, 1}},
         24,
         nullptr},
        {"forward 25 h then back in play, then a restart",
         {{Op::Play, 1}, {Op::Device, 25}, {Op::Play, 1}, {Op::Device, -25}, {Op::Closed, 0}},
         24,
         nullptr},
        {"forward 25 h, a restart, then back",
         {{Op::Play, 1},
          {Op::Device, 25},
          {Op::Play, 1},
          {Op::Closed, 0},
          {Op::Device, -25},
          {Op::Closed, 0}},
         24,
         nullptr},
        {"forward 25 h while closed",
         {{Op::Play, 1}, {Op::Closed, 0}, {Op::Device, 25}, {Op::Closed, 0}},
         24,
         nullptr},
        {"forward 25 h in play, then a restart",
         {{Op::Play, 1}, {Op::Device, 25}, {Op::Play, 1}, {Op::Closed, 0}},
         24,
         nullptr},
        {"back 48 h, then 10 h closed",
         {{Op::Play, 1}, {Op::Device, -48}, {Op::Closed, 10}},
         24,
         nullptr},
        // A run with the device clock badly wrong, then right again (a minute slow): the time
        // closed is never counted from the wrong reading.
        {"device at 1970 for a run, then right again",
         {{Op::Play, 1}, {Op::DeviceAt, 1970}, {Op::Play, 1}, {Op::DeviceAt, 0}},
         24,
         nullptr},
        {"device at year 1 for a run, then right again",
         {{Op::Play, 1}, {Op::DeviceAt, 1}, {Op::Play, 1}, {Op::DeviceAt, 0}},
         24,
         nullptr},
        {"device at 2300 for a run, then right again",
         {{Op::Play, 1}, {Op::DeviceAt, 2300}, {Op::Play, 1}, {Op::DeviceAt, 0}},
         24,
         nullptr},
        {"device at 9999 for a run, then right again",
         {{Op::Play, 1}, {Op::DeviceAt, 9999}, {Op::Play, 1}, {Op::DeviceAt, 0}},
         24,
         nullptr},
        {"device at 1970 for a run, then right again after a reboot",
         {{Op::Play, 1}, {Op::DeviceAt, 1970}, {Op::Play, 1}, {Op::Reboot, 0}, {Op::DeviceAt, 0}},
         24,
         nullptr},
        // The machine's boot clock counts the real time closed, so within one boot a forward
        // jump earns nothing; across a reboot nothing but the device clock is left.
        {"forward 25 h while closed, across a reboot",
         {{Op::Play, 1}, {Op::Reboot, 0}, {Op::Device, 25}, {Op::Reboot, 0}},
         1,
         "a forward jump across a reboot is believed"},
        {"back 48 h, then 10 h closed across a reboot",
         {{Op::Play, 1}, {Op::Device, -48}, {Op::Reboot, 10}},
         34,
         "without the boot clock the time closed behind the mark is not counted"},
    };
    return cases;
}

const Clock::TimePoint kStart{std::chrono::sys_days{std::chrono::year{2030} / 3 / 12} + 12h};
const Clock::DeviceTime kStartDevice =
    std::chrono::time_point_cast<std::chrono::microseconds>(kStart);

// One player's machine: the device clock, the clock's mark on disk, the game's store (kept in
// memory across restarts, as a file store would keep it).
class ClockTamperingTest : public testing::GarageFixture {
protected:
    void Boot() {
        if (clock_) clock_->SaveMark();  // the host saves the mark when the game quits
        clock_ = std::make_shared<Clock>(dir_ / "clock.mark");
        clock_->SetDeviceClockReading([this] { return device_; });
        clock_->SetBootClockSource([this] {
            return Clock::BootReading{"boot-" + std::to_string(boots_),
                                      static_cast<std::int64_t>((real_ - bootedAt_) * 3600e6)};
        });
        rt().Provide<Clock>(clock_);
        clock = clock_;
    }
    void Reset() {
        std::filesystem::remove(dir_ / "clock.mark");
        clock_.reset();
        device_ = kStartDevice;
        real_ = 0;
        bootedAt_ = 0;
        for (const char* k :
             {keys::CarLock, keys::CurrentCar, keys::SaveIt, keys::TimeString, keys::LastSpinTime})
            Prefs::DeleteKey(k);
        Boot();
    }
    void PassReal(double hours) {
        MoveDevice(hours);
        real_ += hours;
    }
    void MoveDevice(double hours) {
        device_ += std::chrono::duration_cast<Clock::DeviceTime::duration>(
            std::chrono::duration<double, std::ratio<3600>>(hours));
    }
    void SetDeviceYear(int year) {
        if (year == 0) {
            device_ = kStartDevice - std::chrono::minutes(1);
            MoveDevice(real_);
        } else {
            device_ = std::chrono::time_point_cast<std::chrono::microseconds>(
                std::chrono::sys_days{std::chrono::year{year} / 1 / 1});
        }
    }

    // Plays the case; `over` says whether the wait is over (and may act on it). Returns the real
    // hours at which it first was, or -1.
    template <class Over>
    int Run(const Case& c, Over&& over) {
        for (const Move& s : c.steps) {
            switch (s.op) {
                case Op::Play:
                    for (int h = 0; h < static_cast<int>(s.hours); ++h) {
                        PassReal(1);
                        clock_->Tick(1h);
                        if (over()) return static_cast<int>(real_);
                    }
                    break;
                case Op::Closed:
                    clock_->SaveMark();  // the game quits: the host saves the mark then
                    clock_.reset();      // (not again once the hours closed have passed)
                    PassReal(s.hours);
                    Boot();
                    if (over()) return static_cast<int>(real_);
                    break;
                case Op::Device:
                    MoveDevice(s.hours);
                    break;
                case Op::DeviceAt:
                    clock_->SaveMark();
                    clock_.reset();
                    SetDeviceYear(static_cast<int>(s.hours));
                    Boot();
                    if (over()) return static_cast<int>(real_);
                    break;
                case Op::Reboot:
                    clock_->SaveMark();
                    clock_.reset();
                    PassReal(s.hours);
                    ++boots_;
                    bootedAt_ = real_;
                    Boot();
                    if (over()) return static_cast<int>(real_);
                    break;
            }
        }
        while (real_ < 48) {
            PassReal(1);
            clock_->Tick(1h);
            if (over()) return static_cast<int>(real_);
        }
        return -1;
    }

    sky::testing::TempDir dir_;
    std::shared_ptr<Clock> clock_;
    Clock::DeviceTime device_ = kStartDevice;
    double real_ = 0;
    int boots_ = 0;
    double bootedAt_ = 0;  // real hours at the machine's last boot
};

constexpr const char* kWheelScene = R"({"objects":[
  {"name":"Spin","components":[{"type":"SpinWheel","wheel":"/Wheel","spinSeconds":0}]},
  {"name":"Wheel"}]})";

TEST_F(ClockTamperingTest, TimedUnlockAndSpinWheelWaitTwentyFourRealHours) {
    int early = 0, longer = 0;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // The garage: the first visit starts the wait; each check is a visit.
        Reset();
        OpenGarage();
        ASSERT_EQ(Prefs::GetInt(keys::CarLock), 1);
        const int car = Run(c, [&] {
            OpenGarage();
            return Prefs::GetInt(keys::CarLock) == 2;
        });
        // The wheel: spun at the start, then asked whether it may spin again.
        Reset();
        LoadJson(kWheelScene, "wheel");
        Step();
        SpinWheel& wheel = Get<SpinWheel>("/Spin");
        wheel.Spin();
        ASSERT_GT(wheel.SecondsUntilNextSpin(), 0);
        const int spin = Run(c, [&] { return wheel.SecondsUntilNextSpin() == 0; });

        for (int at : {car, spin}) {
            early += at >= 0 && at < 24;
            longer += at > 24;
        }
        EXPECT_EQ(car, c.expectedHours) << "next car";
        EXPECT_EQ(spin, c.expectedHours) << "next spin";
        if (c.gap)
            std::cout << "[ clock    ] known gap, " << c.name << ": over after " << car
                      << " real hours (" << c.gap << ")\n";
    }
    // Outside the known gaps: none early, none longer.
    int gapEarly = 0, gapLonger = 0;
    for (const Case& c : Cases()) {
        if (!c.gap) continue;
        gapEarly += 2 * (c.expectedHours < 24);
        gapLonger += 2 * (c.expectedHours > 24);
    }
    EXPECT_EQ(early, gapEarly);
    EXPECT_EQ(longer, gapLonger);
}

}  // namespace
}  // namespace skyshift
