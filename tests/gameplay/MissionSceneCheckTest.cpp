/*
 * Loads small scenes written as JSON and checks the error text the loader returns for a scene that
 * holds the mission controller. Each failing case goes through LoadJsonError under the scene name
 * "GamePlay", and the returned text is searched for parts of the expected messages. Several
 * complaints can come from one load, and the whole text is printed when a search fails. The last
 * test loads an incomplete controller under another scene name, where these rules do not apply.
 */
#include <gtest/gtest.h>

#include "progress/Missions.h"
#include "support/Fixture.h"

namespace skyshift {
namespace {

class MissionSceneCheckTest : public sky::testing::Headless {};

TEST_F(MissionSceneCheckTest, TheMissionSceneNeedsAGroupAndAPosePerMissionAndACarPerGarageCar) {
    const std::string err = LoadJsonError(R"({"objects":[
        {"name":"L1"}, {"name":"L2"}, {"name":"Car"},
        {"name":"BikePos","children":[{"name":"P1"}]},
        {"name":"Game","components":[{"type":"PT07GamePlay","levelHurdles":["/L1","/L2"],"_bus":["/Car"]}]}]})",
                                          "GamePlay");
    // All three messages come from one load, so the check has to collect its findings and not stop
    // at the first.
    EXPECT_NE(err.find("levelHurdles: 2 mission groups"), std::string::npos) << err;
    EXPECT_NE(err.find("_bus: 1 cars"), std::string::npos) << err;
    EXPECT_NE(err.find("/BikePos: 1 start poses"), std::string::npos) << err;
}

TEST_F(MissionSceneCheckTest, TheObjectsFoundByNameAtRunTimeAreCheckedWhenTheSceneLoads) {
    // No "TypingSound" and no "HUDCanvas"; a "TimeAlert" without its sound source.
    const std::string err = LoadJsonError(R"({"objects":[
        {"name":"L1"}, {"name":"TimeAlert"},
        {"name":"Game","components":[{"type":"PT07GamePlay","levelHurdles":["/L1"]}]}]})",
                                          "GamePlay");
    EXPECT_NE(err.find("no \"TypingSound\" object"), std::string::npos) << err;
    EXPECT_NE(err.find("/TimeAlert: the countdown's alarm (an AudioSource) expected"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("no \"HUDCanvas\" object"), std::string::npos) << err;
}

TEST_F(MissionSceneCheckTest, EachMissionGroupHoldsEnoughEnemiesForItsTargetAndTheTablesCountdown) {
    // Mission 1 (target 2, 240 s) with one enemy and a 5-second timer; mission 2 (target 5) with
    // five.
    std::string groups = R"({"name":"L1","children":[{"name":"E","tag":"Enemy"},
        {"name":"T","components":[{"type":"Timer","time":5}]}]},{"name":"L2","children":[)";
    // Adds E0 to E4, exactly mission 2's target of five. The comma is left out before the first
    // entry to keep the JSON valid.
    for (int i = 0; i < 5; ++i)
        groups +=
            std::string(i ? "," : "") + R"({"name":"E)" + std::to_string(i) + R"(","tag":"Enemy"})";
    groups += "]}";
    std::string refs = R"("/L1","/L2")";
    // Empty groups 3 to 10 bring the list to ten, so L3 is reported with 0 enemies against a
    // target of 6.
    for (int n = 3; n <= 10; ++n) {
        groups += R"(,{"name":"L)" + std::to_string(n) + R"("})";
        refs += R"(,"/L)" + std::to_string(n) + R"(")";
    }
    const std::string err = LoadJsonError(R"({"objects":[)" + groups + R"(,
        {"name":"Game","components":[{"type":"PT07GamePlay","levelHurdles":[)" +
                                              refs + R"(]}]}]})",
                                          "GamePlay");
    EXPECT_NE(err.find("/L1: 1 enemies for mission 1's kill target of 2"), std::string::npos)
        << err;
    // A group whose enemy count equals the target draws no message at all.
    EXPECT_EQ(err.find("/L2:"), std::string::npos) << err;
    EXPECT_NE(err.find("Timer on /L1/T.time: 5 s, mission 1's countdown is 240 s"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("/L3: 0 enemies for mission 3's kill target of 6"), std::string::npos)
        << err;
}

TEST_F(MissionSceneCheckTest, ABrokenMissionsTableKeepsTheMissionSceneFromLoading) {
    std::string tableError;
    // The entry has a kill target but no hitPoints, so loading fails here. The scene load below
    // must then report that failure under its own prefix.
    EXPECT_FALSE(Missions::LoadText(rt(), R"({"missions":[{"killTarget":2}]})", &tableError));
    const std::string err = LoadJsonError(
        R"({"objects":[{"name":"Game","components":[{"type":"PT07GamePlay"}]}]})", "GamePlay");
    EXPECT_NE(err.find("the missions table: missions: mission 1.hitPoints: missing"),
              std::string::npos)
        << err;
}

TEST_F(MissionSceneCheckTest, OtherScenesAroundTheControllerAreNotHeldToIt) {
    // One group with no poses, cars or named objects would be reported under "GamePlay".
    LoadJson(
        R"({"objects":[{"name":"L1"},{"name":"Game","components":[{"type":"PT07GamePlay","levelHurdles":["/L1"]}]}]})",
        "Trial");
}

}  // namespace
}  // namespace skyshift
