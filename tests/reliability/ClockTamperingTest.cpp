// The player moves the device clock to get the next car or the next spin early. One table of
// cases, each played against the garage's timed unlock and the spin wheel: the game runs on the
// trusted clock (its mark in a temporary directory), the device clock is a variable, and real
// time passes either in play (the host ticks the clock) or with the game closed.
//
// For each case the test finds, hour by hour of real time, when the next car opens and when the
// wheel may spin again. The rules: never before 24 real hours, and a clock that went back never
// makes the wait longer than 24 hours. Two things an offline clock cannot tell (docs/store.md,
// "The clock") are listed as known gaps with what they do today, so that a change either way
// shows here.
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
    Play,    // real hours pass in play: the host ticks the clock, the device clock runs too
    Closed,  // the game is quit, real hours pass, the game starts again
    Device,  // the player moves the device clock by this many hours
};
struct Move {
    Op op;
    double hours;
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
         2,
         "a forward jump between runs is believed"},
        {"forward 25 h while closed",
         {{Op::Play, 1}, {Op::Closed, 0}, {Op::Device, 25}, {Op::Closed, 0}},
         1,
         "a forward jump between runs is believed"},
        {"forward 25 h in play, then a restart",
         {{Op::Play, 1}, {Op::Device, 25}, {Op::Play, 1}, {Op::Closed, 0}},
         2,
         "a forward jump between runs is believed"},
        {"back 48 h, then 10 h closed",
         {{Op::Play, 1}, {Op::Device, -48}, {Op::Closed, 10}},
         24,
         nullptr},
    };
    return cases;
}

const Clock::TimePoint kStart{std::chrono::sys_days{std::chrono::year{2030} / 3 / 12} + 12h};

// One player's machine: the device clock, the clock's mark on disk, the game's store (kept in
// memory across restarts, as a file store would keep it).
class ClockTamperingTest : public testing::GarageFixture {
protected:
    void Boot() {
        if (clock_) clock_->SaveMark();  // the host saves the mark when the game quits
        clock_ = std::make_shared<Clock>(dir_ / "clock.mark");
        clock_->SetDeviceClockSource([this] { return device_; });
        rt().Provide<Clock>(clock_);
        clock = clock_;
    }
    void Reset() {
        std::filesystem::remove(dir_ / "clock.mark");
        clock_.reset();
        device_ = kStart;
        real_ = 0;
        for (const char* k :
             {keys::CarLock, keys::CurrentCar, keys::SaveIt, keys::TimeString, keys::LastSpinTime})
            Prefs::DeleteKey(k);
        Boot();
    }
    void PassReal(double hours) {
        device_ += std::chrono::duration_cast<Clock::TimePoint::duration>(
            std::chrono::duration<double, std::ratio<3600>>(hours));
        real_ += hours;
    }
    void MoveDevice(double hours) {
        device_ += std::chrono::duration_cast<Clock::TimePoint::duration>(
            std::chrono::duration<double, std::ratio<3600>>(hours));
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
    Clock::TimePoint device_ = kStart;
    double real_ = 0;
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
