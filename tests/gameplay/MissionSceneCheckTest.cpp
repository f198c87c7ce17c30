#include <gtest/gtest.h>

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
    EXPECT_NE(err.find("/TimeAlert: the countdown's alarm (an AudioSource) expected"), std::string::npos) << err;
    EXPECT_NE(err.find("no \"HUDCanvas\" object"), std::string::npos) << err;
}

TEST_F(MissionSceneCheckTest, OtherScenesAroundTheControllerAreNotHeldToIt) {
    LoadJson(R"({"objects":[{"name":"L1"},{"name":"Game","components":[{"type":"PT07GamePlay","levelHurdles":["/L1"]}]}]})",
             "Trial");
}

}  // namespace
}  // namespace skyshift
