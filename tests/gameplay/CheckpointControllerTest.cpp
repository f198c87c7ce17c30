/*
 * Builds a route of checkpoints from scene JSON and checks that the controller walks it in order,
 * with one checkpoint shown, the arrow aimed at it, and the arrow hidden after the last pass. The
 * first tests call OnTriggerEnter on a checkpoint directly, so they need no colliders; the last
 * one moves a crate into a trigger box and lets the physics step make the contact. The captured
 * log counts contacts, including those that do not advance the route.
 */
#include <gtest/gtest.h>

#include "gameplay/CheckpointController.h"
#include "support/Fixture.h"

namespace skyshift {
namespace {

class CheckpointControllerTest : public sky::testing::Headless {
protected:
    // A route over `count` checkpoints C1..Cn, all active in the scene data.
    void LoadRoute(int count) {
        // For a count of 2 the list is "/C1","/C2" and the points stand at x = 20 and 40. Each
        // point brings its own leading comma because it follows the Route object, so a count of 0
        // still gives valid JSON.
        std::string list, points;
        for (int i = 1; i <= count; ++i) {
            const std::string name = "C" + std::to_string(i);
            list += std::string(i > 1 ? "," : "") + "\"/" + name + "\"";
            points += R"(,{"name":")" + name + R"(","position":[)" + std::to_string(i * 20) +
                      R"(,0,0],"components":[{"type":"Checkpoint"}]})";
        }
        LoadJson(R"({"objects":[
            {"name":"Arrow","components":[{"type":"LookAtTargetController"}]},
            {"name":"Route","components":[{"type":"CheckpointController","Arrow":"/Arrow","CheckpointsList":[)" +
                 list + "]}]}" + points + "]}");
        Step();
    }
    CheckpointController& route() { return Get<CheckpointController>("/Route"); }
    Object& arrow() { return Find("/Arrow"); }
    // One digit per checkpoint in route order, 1 for active: "010" means that only C2 of three is
    // shown.
    std::string shown(int count) {
        std::string s;
        for (int i = 1; i <= count; ++i)
            s += Find("/C" + std::to_string(i)).activeSelf() ? "1" : "0";
        return s;
    }
    void Pass(int i, Object& by) { Get<Checkpoint>("/C" + std::to_string(i)).OnTriggerEnter(by); }
    // Capturing starts with the fixture, before the scene loads, so the empty route test also
    // covers lines logged during loading.
    log::Capture logs;
};

TEST_F(CheckpointControllerTest, ShowsOneCheckpointAtATimeInOrderThenDropsTheArrow) {
    LoadRoute(3);
    Object& ball = Create("Ball");  // untagged: any collider passes a checkpoint
    EXPECT_EQ(shown(3), "100");
    EXPECT_EQ(arrow().GetComponent<LookAtTargetController>()->Target.get(), &Find("/C1"));
    EXPECT_EQ(route().CheckpointId, 0);

    Pass(3, ball);  // not the current one: logs, nothing else
    EXPECT_EQ(logs.Count("Activate"), 1);
    EXPECT_EQ(shown(3), "100");

    Pass(1, ball);
    EXPECT_EQ(shown(3), "010");
    EXPECT_EQ(route().CheckpointId, 1);
    EXPECT_EQ(arrow().GetComponent<LookAtTargetController>()->Target.get(), &Find("/C2"));
    Pass(1, ball);  // already passed: detached
    EXPECT_EQ(route().CheckpointId, 1);

    Pass(2, ball);
    Pass(3, ball);
    EXPECT_EQ(shown(3), "000");
    EXPECT_FALSE(arrow().activeSelf());
    // The id ends one past the last index, 2, and so equals the number of checkpoints.
    EXPECT_EQ(route().CheckpointId, 3);
    EXPECT_TRUE(Get<Checkpoint>("/C3").CheckpointActivated.empty());
    // Five contacts give five lines: C3 too early, C1 twice, C2, then C3 in its turn.
    EXPECT_EQ(logs.Count("Activate"), 5);
}

TEST_F(CheckpointControllerTest, ARouteOfOneHidesItAndTheArrowWhenTouched) {
    LoadRoute(1);
    EXPECT_EQ(shown(1), "1");
    Pass(1, Create("Anything"));
    EXPECT_EQ(shown(1), "0");
    EXPECT_FALSE(arrow().activeSelf());
}

TEST_F(CheckpointControllerTest, AnEmptyRouteLeavesEverythingAsItIs) {
    LoadRoute(0);
    EXPECT_TRUE(arrow().activeSelf());
    EXPECT_FALSE(route().CurrentCheckpoint);
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(CheckpointControllerTest, ACheckpointIsPassedByAnyColliderThroughThePhysicsStep) {
    LoadJson(R"({"objects":[
        {"name":"Arrow","components":[{"type":"LookAtTargetController"}]},
        {"name":"Route","components":[{"type":"CheckpointController","Arrow":"/Arrow","CheckpointsList":["/C1","/C2"]}]},
        {"name":"C1","position":[0,0,0],"components":[{"type":"BoxCollider","isTrigger":true,"size":[4,4,4]},{"type":"Checkpoint"}]},
        {"name":"C2","position":[50,0,0],"components":[{"type":"BoxCollider","isTrigger":true,"size":[4,4,4]},{"type":"Checkpoint"}]},
        {"name":"Crate","position":[0,20,0],"components":[{"type":"Rigidbody","isKinematic":true},{"type":"SphereCollider","radius":0.5}]}]})");
    // The crate's sphere reaches down to y = 19.5 and the box up to y = 2, so nothing touches yet.
    Step(2, 0.02);
    EXPECT_EQ(shown(2), "10");
    // This is the middle of C1's box, while C2's box begins at x = 48, so just one contact
    // follows.
    Find("/Crate").transform().SetPosition({0, 0, 0});
    Step(2, 0.02);
    EXPECT_EQ(shown(2), "01");
    EXPECT_EQ(logs.Count("Activate"), 1);
}

}  // namespace
}  // namespace skyshift
