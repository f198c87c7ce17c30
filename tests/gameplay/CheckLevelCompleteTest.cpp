/*
 * Calls the entry points of a CheckLevelComplete component by hand in mission 7: neither a
 * LifterPoint contact nor CheckForComplete wins, while the operation found by name sets
 * levelComplete and shows the won panel.
 */
#include <gtest/gtest.h>

#include "gameplay/CheckLevelComplete.h"
#include "gameplay/TriggerScene.h"
#include "platform/ui/Operations.h"

namespace skyshift {
namespace {

class CheckLevelCompleteTest : public testing::TriggerScene {};

TEST_F(CheckLevelCompleteTest, ALifterPointOnlyLogsAndTheBoundOperationWins) {
    Load(7, {{7, R"({"name":"Lift","components":[{"type":"CheckLevelComplete"}]})"}});
    StartMission();
    Object& lift = Find("/Levels/L7/Lift");
    auto& zone = *lift.GetComponent<CheckLevelComplete>();
    Object& hook = Create("Hook");
    hook.SetTag("LifterPoint");
    Object& other = Create("Car");
    log::Capture logs;
    zone.OnTriggerEnter(other);
    EXPECT_FALSE(logs.Contains("complete"));
    zone.OnTriggerEnter(hook);
    EXPECT_EQ(logs.lines(), std::vector<std::string>{"complete"});
    zone.CheckForComplete();
    // Three seconds give a win that was only scheduled time to appear, so the checks below catch a
    // delayed one too.
    Advance(3.0);
    EXPECT_FALSE(manager().levelComplete);
    EXPECT_FALSE(wonPanelShown());

    // What a control or scene event bound to it does.
    const auto* op = Operations::Instance().Find("CheckLevelComplete.CallLevelComplete");
    ASSERT_NE(op, nullptr);
    // The operation's own find picks the component on the object, and call then runs on that
    // result.
    op->call(*op->find(lift), 0);
    EXPECT_TRUE(manager().levelComplete);
    EXPECT_TRUE(wonPanelShown());
}

}  // namespace
}  // namespace skyshift
