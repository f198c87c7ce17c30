// The missions table: the shipped one as the missions were, and a broken one refused with every
// problem named.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Errors.h"
#include "progress/Missions.h"
#include "support/Fixture.h"

namespace skyshift {
namespace {

// Checks the mission table from both sides: what a good table yields and how a bad one is turned
// away. The first test only reads Missions::Current(), with no load of its own. The second hands
// small JSON texts to LoadText and then looks at the same Current(), which each load replaces: a
// refusal leaves it empty with the error kept, and a good text loaded afterwards fills it again.
class MissionsTest : public sky::testing::Headless {};

TEST_F(MissionsTest, TheShippedTableHoldsTheTenMissions) {
    const Missions& t = Missions::Current();
    ASSERT_TRUE(t.error().empty()) << t.error();
    ASSERT_EQ(t.count(), 10);
    // Indexed from 0 while missions are numbered from 1: mission 5 reads countdown[4], 360.
    const float countdown[] = {240, 300, 300, 330, 360, 420, 420, 480, 480, 540};
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("mission " + std::to_string(n));
        const MissionData& m = t.at(n);
        EXPECT_EQ(m.countdown, countdown[n - 1]);
        EXPECT_TRUE(m.route && m.water);
        // Missions 6 to 10 have a finish and 3 to 5 a parking, never both, which is the rule a
        // broken table is refused for below.
        EXPECT_EQ(m.finish, n > 5);
        EXPECT_EQ(m.parking, n >= 3 && n <= 5);  // missions 1 and 2: their kills alone
        EXPECT_EQ(m.last, n == 10);
    }
    // Briefings name the kill target from the table.
    EXPECT_EQ(t.at(1).briefing,
              "City is under attack, Enemies are on the ground, Kill 2 of them in this mission to "
              "safe the city & "
              "proceed to next mission.");
    EXPECT_EQ(t.at(10).briefing,
              "War is at the end-point & you can be in the winning team, Destroy powerful 12 "
              "enemies and be the hero "
              "of your city.");
    // Outside 1 to 10, find gives null while at throws.
    EXPECT_EQ(t.find(0), nullptr);
    EXPECT_EQ(t.find(11), nullptr);
    EXPECT_THROW((void)t.at(11), sky::MissingReference);
}

TEST_F(MissionsTest, ABrokenTableIsRefusedWithEveryProblemNamed) {
    // The common fields of a valid mission, without braces so that a case can append its own. A
    // field given twice takes the later value: killTarget 2 followed by 0 is judged as 0. A
    // missing field can't be made this way, so that case is written out in full.
    const std::string ok =
        R"("killTarget":2,"hitPoints":900,"weather":"normal","countdown":60,"tasks":["route"],"briefing":"Go")";
    struct Case {
        std::string json;
        const char* named;
    };
    const Case cases[] = {
        {"{", "missions: "},
        {R"({"missions":[]})", "non-empty list \"missions\""},
        {R"({"missions":[{)" + ok + R"(}]})", "exactly one mission is \"last\""},
        {R"({"missions":[{)" + ok + R"(,"last":true},{)" + ok + R"(,"last":true}]})",
         "more than one is"},
        {R"({"missions":[{"hitPoints":900,"weather":"normal","countdown":60,"tasks":[],"briefing":"Go","last":true}]})",
         "mission 1.killTarget: missing"},
        {R"({"missions":[{)" + ok + R"(,"killTarget":0,"last":true}]})",
         "mission 1.killTarget: a whole number"},
        {R"({"missions":[{)" + ok + R"(,"weather":"snow","last":true}]})",
         "mission 1.weather: \"normal\" or \"rain\""},
        {R"({"missions":[{)" + ok + R"(,"countdown":-5,"last":true}]})",
         "mission 1.countdown: seconds above 0"},
        {R"({"missions":[{)" + ok + R"(,"tasks":["route","fly"],"last":true}]})",
         "mission 1.tasks: unknown task \"fly\""},
        {R"({"missions":[{)" + ok + R"(,"tasks":["parking","finish"],"last":true}]})",
         "parking or a finish, not both"},
        {R"({"missions":[{)" + ok + R"(,"briefing":"","last":true}]})",
         "mission 1.briefing: a text expected"},
        {R"({"missions":[{)" + ok + R"(,"pulseSwitch":1,"last":true}]})",
         "mission 1.pulseSwitch: true or false"},
        {R"({"missions":[{)" + ok + R"(,"kills":3,"last":true}]})",
         "mission 1.kills: unknown field"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a message can't be left over from the one before.
        std::string err;
        EXPECT_FALSE(Missions::LoadText(rt(), c.json, &err)) << c.json;
        EXPECT_NE(err.find(c.named), std::string::npos) << c.json << "\n" << err;
        EXPECT_EQ(Missions::Current().count(), 0) << "a refused table leaves no missions";
        EXPECT_EQ(Missions::Current().error(), err);
    }
    std::string err;
    // Coming after the refusals, this also shows that they don't block a later load. {killTarget}
    // is filled from the mission's own field, 2.
    ASSERT_TRUE(Missions::LoadText(
        rt(), R"({"missions":[{)" + ok + R"(,"briefing":"Kill {killTarget} now","last":true}]})",
        &err))
        << err;
    EXPECT_EQ(Missions::Current().at(1).briefing, "Kill 2 now");
}

}  // namespace
}  // namespace skyshift
