/*
 * Checks how waiting opens the garage's cars one after another, and what the player sees
 * meanwhile. The check runs when the garage opens and again when select is pressed on a closed
 * car; it compares the clock with the stored "TimeString" and may raise "CarLock". Tests move the
 * clock with AdvanceClock, then either reopen the garage or press select. Preferences last through
 * repeated openings within a test, so each opening continues from what the one before stored.
 */
#include <gtest/gtest.h>

#include "GarageFixture.h"
#include "garage/VehicleSelection.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/store/StoreTestSupport.h"

namespace skyshift {
namespace {

constexpr const char* kPrevious = "This will be unlock after unlocking previous car.";

class VehicleSelectionUnlockTest : public testing::GarageFixture {
protected:
    // The event list is not cleared between openings, so this is a running total for the test: 1
    // after several openings means a single unlock.
    int UnlockSounds() {
        int n = 0;
        for (auto& e : Audio::state().events) n += e.what == "play" && e.source == "/UnlockSound";
        return n;
    }
    // Reads the text whether or not its "/Ind" panel is showing, so a hidden message can be
    // checked too.
    std::string Wait() { return Get<Text>("/IndText").text; }
};

TEST_F(VehicleSelectionUnlockTest, FirstStartWritesTheFirstRunKeysAndShowsCarOneOpen) {
    // Stopped time and paused sound are set first, so the later checks prove that start-up puts
    // both back to normal.
    Time::SetTimeScale(0);
    Audio::SetPaused(true);
    OpenGarage();
    EXPECT_EQ(Prefs::GetInt("CurrentCar"), 1);
    EXPECT_EQ(Prefs::GetInt("CarLock"), 1);
    EXPECT_EQ(Prefs::GetInt("SaveIt"), 1);
    EXPECT_EQ(Prefs::GetString("TimeString"), StoredTimeFor(GarageTime::Now(rt())));
    EXPECT_EQ(Prefs::GetString("TimeString")[0], '-');  // a local moment
    EXPECT_EQ(ShownCars(), "10000");
    EXPECT_FALSE(Active("/Lock"));
    // The start's check ran with counter 0: the previous-car text, left hidden.
    EXPECT_EQ(Wait(), kPrevious);
    EXPECT_FALSE(Active("/Ind"));
    EXPECT_FALSE(Active("/Congrats"));
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_FALSE(Audio::paused());
    EXPECT_TRUE(Active("/UnlockBtn"));
}

TEST_F(VehicleSelectionUnlockTest, WaitingTextsOnTheNextCarAndBeyondIt) {
    struct Case {
        double hours;
        int carsRight;
        const char* text;
    };
    // The number shown equals the whole hours left plus one: 24 left gives 25, 23.5 left gives 24,
    // and 0.5 left gives 1, with "hour" in the singular. Cars beyond the next one get the
    // previous-car text whatever the time.
    const Case cases[] = {
        {0.0, 1, "This will be unlock after 25 hours."},
        {0.5, 1, "This will be unlock after 24 hours."},
        {1.0, 1, "This will be unlock after 24 hours."},
        {23.5, 1, "This will be unlock after 1 hour."},
        {23.5, 2, kPrevious},
        {0.5, 4, kPrevious},
    };
    double at = 0;
    // This first opening stores the moment from which all the rows count their hours.
    OpenGarage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hours);
        // The hours in the table count from the first opening, so the clock moves by the
        // difference. For the last row that is 0.5 - 23.5, or 23 hours back.
        AdvanceClock(c.hours - at);
        at = c.hours;
        VehicleSelection& g = OpenGarage();
        for (int i = 0; i < c.carsRight; ++i) g.RightButton();
        EXPECT_TRUE(Active("/Lock"));
        EXPECT_FALSE(Active("/Ind"));  // only the check shows it
        g.SelectButton();
        EXPECT_EQ(Wait(), c.text);
        EXPECT_TRUE(Active("/Ind"));
        EXPECT_FALSE(Active("/Congrats"));
        EXPECT_EQ(Prefs::GetInt("CarLock"), 1);
        EXPECT_EQ(Prefs::GetInt("CurrentCar"), 1);
        EXPECT_TRUE(Active("/Btn1"));
    }
}

TEST_F(VehicleSelectionUnlockTest, ExactlyTwentyFourHoursOpensTheNextCarAndRestartsTheWait) {
    OpenGarage();
    AdvanceClock(24.0);
    // Keeps the screen that was opened before the clock moved. Opening it again would run the
    // start-up check, which would unlock the car before select is pressed.
    VehicleSelection& g = garage();
    g.RightButton();
    g.SelectButton();
    EXPECT_EQ(Prefs::GetInt("CarLock"), 2);
    EXPECT_EQ(Prefs::GetString("TimeString"), StoredTimeFor(GarageTime::Now(rt())));
    EXPECT_FALSE(Active("/Lock"));
    EXPECT_FALSE(Active("/Ind"));
    EXPECT_TRUE(Active("/Congrats"));
    EXPECT_EQ(UnlockSounds(), 1);
    EXPECT_EQ(Prefs::GetInt("CurrentCar"), 1);  // the check does not confirm the car
    // The car is open now: the next press confirms it.
    g.SelectButton();
    EXPECT_EQ(Prefs::GetInt("CurrentCar"), 2);
}

// The check opens the next car (position 1) whichever car is shown; the lock overlay follows the
// shown car, so a closed one keeps it and its select press shows the wait again.
TEST_F(VehicleSelectionUnlockTest, OpeningACarKeepsTheLockOfAShownCarStillClosed) {
    struct Case {
        int carsRight;  // the shown car's position
        bool locked;
    };
    for (const Case& c : {Case{1, false}, Case{2, true}, Case{4, true}}) {
        SCOPED_TRACE(c.carsRight);
        // The row before leaves "CarLock" at 2 and may have confirmed car 2, so the lock, the
        // current car and the start of the wait are all set afresh.
        Prefs::SetInt("CarLock", 1);
        Prefs::SetInt("CurrentCar", 1);
        Prefs::SetString("TimeString", StoredTimeFor(GarageTime::Now(rt())));
        OpenGarage();
        AdvanceClock(24.0);
        VehicleSelection& g = garage();
        for (int i = 0; i < c.carsRight; ++i) g.RightButton();
        g.SelectButton();
        EXPECT_EQ(Prefs::GetInt("CarLock"), 2);
        EXPECT_TRUE(Active("/Congrats"));
        EXPECT_EQ(Active("/Lock"), c.locked);
        g.SelectButton();
        if (c.locked) {
            EXPECT_EQ(Prefs::GetInt("CurrentCar"), 1);
            EXPECT_TRUE(Active("/Ind"));
            // The unlock restarted the wait, so car 3, now next in line, shows the full 25 hours.
            // Car 5 still has closed cars before it and gets the previous-car text.
            EXPECT_EQ(Wait(), c.carsRight == 2 ? "This will be unlock after 25 hours." : kPrevious);
        } else {
            EXPECT_EQ(Prefs::GetInt("CurrentCar"), 2);
        }
    }
}

// The wait is 24 real hours across a clock change: 23 local hours pass in the spring night the
// clocks go forward, 25 in the autumn one.
TEST_F(VehicleSelectionUnlockTest, TheWaitIsTwentyFourRealHoursAcrossAClockChange) {
    struct Case {
        const char* night;
        std::int64_t startUtc;  // noon the day before the change
        double hours;
        bool opens;
    };
    // Local clock readings would give wrong answers here. In spring 23 real hours from noon
    // already read as 24 on the clock, yet the car must stay closed; in autumn 24 real hours read
    // as just 23, yet it must open.
    const Case cases[] = {
        {"spring", 1774699200, 23.0, false},
        {"spring", 1774699200, 24.0, true},
        {"autumn", 1792843200, 23.99, false},
        {"autumn", 1792843200, 24.0, true},
    };
    {
        // The rule string spells out the zone, so no installed zone data is needed. The inner
        // block ends this guard before the last tzset, which then picks up the restored setting.
        sky::testing::ScopedEnv tz("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        ::tzset();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.night) + " " + std::to_string(c.hours));
            // Set outright, because the row before left the clock hours ahead or in the other
            // season.
            clock->Set(TrustedClock::TimePoint(std::chrono::seconds(c.startUtc)));
            Prefs::SetInt("CarLock", 1);
            Prefs::SetString("TimeString", StoredTimeFor(GarageTime::Now(rt())));
            OpenGarage();
            AdvanceClock(c.hours);
            OpenGarage();
            EXPECT_EQ(Prefs::GetInt("CarLock"), c.opens ? 2 : 1);
        }
    }
    ::tzset();  // the zone of the other tests
}

TEST_F(VehicleSelectionUnlockTest, ALongAbsenceOpensOneCarPerCheck) {
    OpenGarage();
    // Three waits' worth of time opens one car: the check restarts the wait from now, and the
    // other 48 hours are lost. The second opening at the same moment therefore finds nothing to
    // open.
    AdvanceClock(72.0);
    OpenGarage();
    EXPECT_EQ(Prefs::GetInt("CarLock"), 2);
    EXPECT_TRUE(Active("/Congrats"));
    OpenGarage();
    EXPECT_EQ(Prefs::GetInt("CarLock"), 2);
    AdvanceClock(23.9);
    garage().RightButton();
    garage().RightButton();
    garage().SelectButton();
    EXPECT_EQ(Prefs::GetInt("CarLock"), 2);
    // After 23.9 hours 0.1 is left, which is no whole hour plus one.
    EXPECT_EQ(Wait(), "This will be unlock after 1 hour.");
    EXPECT_EQ(UnlockSounds(), 1);
}

TEST_F(VehicleSelectionUnlockTest, AnUnusableTimeStringRestartsTheWaitAndTheStartCompletes) {
    const DateTime now = GarageTime::Now(rt());
    DateTime later = now;
    later.ticks += 2 * packed::kTicksPerHour;
    // The last entry is a well-formed time, unusable because it lies two hours ahead of the clock.
    const std::string cases[] = {"", "garbage", "12x", "4611686018427387903", StoredTimeFor(later)};
    for (const std::string& stored : cases) {
        SCOPED_TRACE(stored);
        Prefs::SetInt("SaveIt", 1);
        Prefs::SetInt("CarLock", 2);
        Prefs::SetInt("CurrentCar", 2);
        Prefs::SetString("TimeString", stored);
        // Made anew for each row, so the count of messages starts from zero.
        log::Capture logs;
        // Start-up sets this back to 1, which shows below that it ran on after meeting the bad
        // time.
        Time::SetTimeScale(0);
        OpenGarage();
        EXPECT_EQ(logs.Count("TimeString"), 1);
        EXPECT_EQ(Prefs::GetString("TimeString"), StoredTimeFor(now));
        EXPECT_EQ(ShownCars(), "01000");  // start-up went on to show the current car
        EXPECT_EQ(Time::timeScale(), 1.f);
        EXPECT_EQ(Prefs::GetInt("CarLock"), 2);
    }
    // And the wait runs from that moment.
    AdvanceClock(24.0);
    OpenGarage();
    EXPECT_EQ(Prefs::GetInt("CarLock"), 3);
}

TEST_F(VehicleSelectionUnlockTest, NothingOpensOnceAllFiveCarsAreOpen) {
    OpenGarage();
    Prefs::SetInt("CarLock", 4);
    AdvanceClock(24.0);
    OpenGarage();
    EXPECT_EQ(Prefs::GetInt("CarLock"), 5);
    EXPECT_EQ(UnlockSounds(), 1);
    EXPECT_FALSE(Active("/UnlockBtn"));
    // Taken after the last unlock: with no car left to open, later openings must not restart the
    // wait.
    const std::string stamp = Prefs::GetString("TimeString");

    // A lock of 6 is more than the five cars; it is treated as all open and is not corrected in
    // the store.
    for (int lock : {5, 6}) {
        Prefs::SetInt("CarLock", lock);
        AdvanceClock(48.0);
        OpenGarage();
        EXPECT_EQ(Prefs::GetInt("CarLock"), lock);
        EXPECT_FALSE(Active("/Congrats"));
        EXPECT_FALSE(Active("/UnlockBtn"));
        EXPECT_EQ(Prefs::GetString("TimeString"), stamp);
    }
    EXPECT_EQ(UnlockSounds(), 1);
}

TEST_F(VehicleSelectionUnlockTest, ACurrentCarOutsideOneToFiveIsLoggedAndCarOneShows) {
    Prefs::SetInt("CurrentCar", 9);
    log::Capture logs;
    OpenGarage();
    EXPECT_EQ(logs.Count("\"CurrentCar\" holds 9"), 1);
    EXPECT_EQ(ShownCars(), "10000");
    // Car 1 is a fallback for display; the stored 9 is not overwritten.
    EXPECT_EQ(Prefs::GetInt("CurrentCar"), 9);
}

}  // namespace
}  // namespace skyshift
