/*
 * Loads small scenes into a headless runtime and checks what the physics steps do to them: trigger
 * and collision messages, body motion, raycasts, compound shapes and repeatability. Logging
 * components in the scenes write each message they receive through a global pointer into the
 * fixture's list. Tests compare that whole list, so the order of delivery counts as well as the
 * content. Time moves in single 0.02 s steps where a test counts messages or poses, and in whole
 * seconds where bodies must settle. The determinism test builds its own fixtures and compares two
 * complete runs.
 */
#include <gtest/gtest.h>

#include "platform/core/Registry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "support/Fixture.h"

namespace sky {
namespace {

// Loggers are created by the scene loader, which knows nothing of the test's list, so they reach
// it through this pointer. While it is null, messages are dropped.
std::vector<std::string>* gContacts = nullptr;

class ContactLog : public Component {
    SKY_COMPONENT(ContactLog)
public:
    std::string label = "x";
    // Exposes the label to scene JSON, so that several loggers on one object can be told apart in
    // the list.
    void fields(FieldVisitor& v) override { v.field("label", label); }
    void OnTriggerEnter(Object& o) override { Rec("enter", o); }
    void OnTriggerStay(Object& o) override { Rec("stay", o); }
    void OnTriggerExit(Object& o) override { Rec("exit", o); }
    void OnCollisionEnter(const Collision& c) override { Rec("hit", c.gameObject()); }
    void Rec(const char* what, Object& o) {
        if (gContacts)
            gContacts->push_back(label + " " + what + " " + o.name() + "(" + o.tag() + ")");
    }
};
SKY_REGISTER_COMPONENT(ContactLog);

class PhysicsTest : public testing::Headless {
protected:
    void SetUp() override { gContacts = &log; }
    // The list is a member of this fixture and is destroyed before the base fixture is. Clearing
    // the pointer here keeps a message sent during that later teardown from writing into a dead
    // vector.
    void TearDown() override { gContacts = nullptr; }
    std::vector<std::string> log;

    // One fixed step per frame, so frames and steps line up.
    void Fixed(int steps = 1) { Step(steps, 0.02); }
};

// The zone reaches 1 unit from the origin along each axis. The car's sphere of radius 0.5 is well
// clear of it at x = 10 and overlaps it at x = 0.5.
constexpr const char* kZoneScene = R"({"objects":[
    {"name":"Zone","position":[0,0,0],"components":[{"type":"BoxCollider","isTrigger":true,"size":[2,2,2]},
                                                     {"type":"ContactLog","label":"zone"}]},
    {"name":"Car","tag":"Player","position":[10,0,0],"components":[
        {"type":"Rigidbody","isKinematic":true},{"type":"SphereCollider","radius":0.5},
        {"type":"ContactLog","label":"car"}]}]})";

TEST_F(PhysicsTest, TriggerEnterStayExitAndExitWhenTheOtherIsDeactivated) {
    LoadJson(kZoneScene);
    Fixed();
    EXPECT_TRUE(log.empty());
    Find("/Car").transform().SetPosition({0.5f, 0, 0});
    // The first step reports the enter to both sides and the second reports the stay, so two steps
    // give exactly four messages.
    Fixed(2);
    EXPECT_EQ(log, (std::vector<std::string>{"zone enter Car(Player)", "car enter Zone(Untagged)",
                                             "zone stay Car(Player)", "car stay Zone(Untagged)"}));
    log.clear();
    Find("/Car").SetActive(false);
    Fixed();
    // The deactivated side hears nothing; the zone hears the exit, naming the car.
    EXPECT_EQ(log, (std::vector<std::string>{"zone exit Car(Player)"}));
    log.clear();
    Fixed(3);
    EXPECT_TRUE(log.empty());
    Find("/Car").SetActive(true);  // back inside: a fresh enter
    Fixed();
    EXPECT_EQ(log,
              (std::vector<std::string>{"zone enter Car(Player)", "car enter Zone(Untagged)"}));
}

TEST_F(PhysicsTest, TriggerExitWhenTheOtherIsDestroyed) {
    LoadJson(kZoneScene);
    Find("/Car").transform().SetPosition({0, 0, 0});
    Fixed();
    log.clear();
    rt().Destroy(Find("/Car"));
    Fixed();  // the step still sees the car (flagged, so it hears nothing); the destroy brings the
              // exit
    EXPECT_EQ(log, (std::vector<std::string>{"zone stay Car(Player)", "zone exit Car(Player)"}));
    log.clear();
    Fixed(2);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(PhysicsSystem::Of(rt()).contactCount(), 0);
}

// Throws out whatever enters: destroys and switches it off at once, which closes its contacts
// while the zone is still being told of the enter, and adds a listener to its own object.
class Bouncer : public Component {
    SKY_COMPONENT(Bouncer)
public:
    void OnTriggerEnter(Object& o) override {
        // The late listener has to be added before the car is switched off, since switching off
        // delivers the exit at once and this listener is expected to hear it. Destroy alone only
        // flags the car, and its contacts would close later.
        gameObject().AddComponent<ContactLog>().label = "late";
        runtime().Destroy(o);
        o.SetActive(false);
    }
};
SKY_REGISTER_COMPONENT(Bouncer);

TEST_F(PhysicsTest, AHandlerThatClosesContactsWhileBeingToldLeavesTheRestTold) {
    // Bouncer stands before the two loggers in the zone, so it acts while both still wait for
    // their enter. The car's own logger stays silent throughout, because the car is already off
    // when its turn would come.
    LoadJson(R"({"objects":[
        {"name":"Zone","components":[{"type":"BoxCollider","isTrigger":true,"size":[2,2,2]},
            {"type":"Bouncer"},{"type":"ContactLog","label":"zone"},{"type":"ContactLog","label":"zone2"}]},
        {"name":"Car","tag":"Player","position":[10,0,0],"components":[
            {"type":"Rigidbody","isKinematic":true},{"type":"SphereCollider","radius":0.5},
            {"type":"ContactLog","label":"car"}]}]})");
    Fixed();
    Find("/Car").transform().SetPosition({0.5f, 0, 0});
    Fixed();
    // The exit is told inside the enter, to every listener there by then; the enter goes on to
    // the listeners there when it began, and the one added meanwhile hears no enter.
    EXPECT_EQ(log, (std::vector<std::string>{"zone exit Car(Player)", "zone2 exit Car(Player)",
                                             "late exit Car(Player)", "zone enter Car(Player)",
                                             "zone2 enter Car(Player)"}));
    log.clear();
    Fixed(2);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(PhysicsSystem::Of(rt()).contactCount(), 0);
}

TEST_F(PhysicsTest, TriggersNeverTouchTriggers) {
    // A has a rigidbody and both objects keep the default position, so the trigger flags are what
    // keeps this overlapping pair silent.
    LoadJson(R"({"objects":[
        {"name":"A","components":[{"type":"Rigidbody","isKinematic":true},
            {"type":"SphereCollider","isTrigger":true},{"type":"ContactLog","label":"a"}]},
        {"name":"B","components":[{"type":"SphereCollider","isTrigger":true},{"type":"ContactLog","label":"b"}]}]})");
    Fixed(3);
    EXPECT_TRUE(log.empty());
}

TEST_F(PhysicsTest, FallingBodyHitsTheGroundOnceAndComesToRest) {
    // The ground box is 1 high and centred at -0.5, which puts its top at y = 0; a ball of radius
    // 0.5 therefore rests with its centre at 0.5. One "hit" in three seconds shows that lying on
    // the ground does not report the contact again.
    LoadJson(R"({"objects":[
        {"name":"Ground","tag":"Road","position":[0,-0.5,0],"components":[{"type":"BoxCollider","size":[50,1,50]}]},
        {"name":"Ball","position":[0,3,0],"components":[{"type":"Rigidbody","mass":2},
            {"type":"SphereCollider","radius":0.5},{"type":"ContactLog","label":"ball"}]}]})");
    Advance(3.0);
    EXPECT_EQ(log, (std::vector<std::string>{"ball hit Ground(Road)"}));
    EXPECT_NEAR(Find("/Ball").transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(glm::length(Get<Rigidbody>("/Ball").velocity()), 0.f, 0.05f);
}

// What drawing blends between: the poses after the last two steps; a teleport starts afresh.
TEST_F(PhysicsTest, ABodyKeepsItsLastTwoStepPosesAndATeleportIsNoMotion) {
    LoadJson(R"({"objects":[{"name":"B","position":[0,10,0],"components":[
        {"type":"Rigidbody","useGravity":false},{"type":"SphereCollider"}]}]})");
    auto& rb = Get<Rigidbody>("/B");
    // At 5 units a second and 0.02 s a step, the two poses lie 0.1 apart. After the teleport they
    // are equal for one step, so nothing is blended across the jump, and the next step shows 0.1
    // again because the velocity survived.
    rb.SetVelocity({5, 0, 0});
    Fixed(3);
    const auto& s = rb.stepPoses();
    EXPECT_GE(s.steps, 2u);
    EXPECT_EQ(s.after, Find("/B").transform().position());
    EXPECT_NEAR(s.after.x - s.before.x, 5 * 0.02f, 1e-3f);
    Find("/B").transform().SetPosition({100, 10, 0});
    Fixed();
    EXPECT_EQ(rb.stepPoses().before, rb.stepPoses().after);
    Fixed();
    EXPECT_NEAR(rb.stepPoses().after.x - rb.stepPoses().before.x, 5 * 0.02f, 1e-3f);
}

TEST_F(PhysicsTest, KinematicBodyStaysPutUnderForceAndFollowsItsTransform) {
    LoadJson(R"({"objects":[{"name":"K","position":[1,2,3],"components":[
        {"type":"Rigidbody","isKinematic":true},{"type":"BoxCollider"}]}]})");
    auto& rb = Get<Rigidbody>("/K");
    for (int i = 0; i < 20; ++i) {
        rb.AddForce({0, 1e6f, 0});
        rb.AddTorque({1e6f, 0, 0});
        Fixed();
    }
    EXPECT_EQ(Find("/K").transform().position(), Vec3(1, 2, 3));
    // The move is carried out by the next step. The ray cast down from y = 20 then shows that the
    // collider went along with the transform.
    rb.MovePosition({4, 5, 6});
    Fixed();
    EXPECT_EQ(Find("/K").transform().position(), Vec3(4, 5, 6));
    RaycastHit hit;
    ASSERT_TRUE(PhysicsSystem::Of(rt()).Raycast({4, 20, 6}, {0, -1, 0}, 100, &hit));
    EXPECT_EQ(hit.object.get(), &Find("/K"));
}

TEST_F(PhysicsTest, ForceGivenBeforeTheBodyExistsIsAppliedAndKinematicSwitchFreezes) {
    LoadJson(
        R"({"objects":[{"name":"W","components":[{"type":"Rigidbody","mass":1000,"useGravity":false},
        {"type":"BoxCollider"}]}]})");
    auto& rb = Get<Rigidbody>("/W");
    EXPECT_FALSE(rb.hasBody());
    rb.AddForce({0, 60000, 0});  // one step of 60000 N on 1000 kg: 1.2 m/s upward
    Fixed();
    EXPECT_TRUE(rb.hasBody());
    EXPECT_NEAR(rb.velocity().y, 1.2f, 1e-4f);
    // This is a plain field write, so the following step has to notice the change by itself. Had
    // the body kept its 1.2 m/s, five steps would have carried it 0.12 upward.
    rb.isKinematic = true;
    const Vec3 at = Find("/W").transform().position();
    Fixed(5);
    EXPECT_EQ(Find("/W").transform().position(), at);
}

TEST_F(PhysicsTest, RaycastFindsTheClosestSolidSkipsTriggersAndTheIgnoredObject) {
    LoadJson(R"({"objects":[
        {"name":"Near","position":[0,0,5],"components":[{"type":"BoxCollider"}]},
        {"name":"Far","position":[0,0,10],"components":[{"type":"BoxCollider"}]},
        {"name":"Fog","position":[0,0,2],"components":[{"type":"BoxCollider","isTrigger":true}]}]})");
    auto& ps = PhysicsSystem::Of(rt());
    RaycastHit hit;
    // Near is a unit box centred at 5, so its front face is met at 4.5. Fog stands closer but is a
    // trigger, which the default query passes through.
    ASSERT_TRUE(ps.Raycast({0, 0, 0}, {0, 0, 1}, 100, &hit));
    EXPECT_EQ(hit.object->name(), "Near");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    ASSERT_TRUE(ps.Raycast({0, 0, 0}, {0, 0, 1}, 100, &hit, QueryTriggers::Collide));
    EXPECT_EQ(hit.object->name(), "Fog");
    ASSERT_TRUE(ps.Raycast({0, 0, 0}, {0, 0, 1}, 100, &hit, QueryTriggers::Ignore, &Find("/Near")));
    EXPECT_EQ(hit.object->name(), "Far");
    // With a reach of 3 the ray stops short of Near's face at 4.5. Fog is within reach, but it is
    // still skipped as a trigger.
    EXPECT_FALSE(ps.Raycast({0, 0, 0}, {0, 0, 1}, 3, &hit));
}

TEST_F(PhysicsTest, CompoundOfChildCollidersAndCentreOfMassShift) {
    // Bike has no collider of its own; its body is made from the spheres of its two children. With
    // the frame resting at 0.5, the shift of -0.5 puts the centre of mass at ground level, which
    // helps two wheels in line stay upright.
    LoadJson(R"({"objects":[
        {"name":"Ground","position":[0,-0.5,0],"components":[{"type":"BoxCollider","size":[50,1,50]}]},
        {"name":"Bike","position":[0,1,0],"components":[{"type":"Rigidbody","centerOfMass":[0,-0.5,0]}],
         "children":[{"name":"Front","position":[0,0,1],"components":[{"type":"SphereCollider"}]},
                     {"name":"Back","position":[0,0,-1],"components":[{"type":"SphereCollider"}]}]}]})");
    Advance(2.0);
    // Two wheels on the ground: the frame rests at wheel radius, level, without tipping.
    EXPECT_NEAR(Find("/Bike").transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(Find("/Bike/Front").transform().position().z, 1.f, 0.05f);
    EXPECT_EQ(PhysicsSystem::Of(rt()).bodyCount(), 2);  // one body, one ground
}

// The same inputs give the same run, to the bit.
TEST(PhysicsDeterminism, SameSceneSameRun) {
    auto run = [] {
        // Each run gets a fresh fixture, so the second cannot inherit any state from the first.
        testing::HeadlessFixture f;
        std::string objs =
            R"({"name":"Ground","position":[0,-0.5,0],"components":[{"type":"BoxCollider","size":[80,1,80]}]})";
        // The boxes start in a tight 5 by 3 pattern with each one a unit higher than the last, so
        // they land on one another and the outcome depends on the order in which contacts are
        // solved. B7, for example, starts at x = 1.4, y = 8, z = 0.6.
        for (int i = 0; i < 30; ++i)
            objs += R"(,{"name":"B)" + std::to_string(i) + R"(","position":[)" +
                    std::to_string(i % 5 * 0.7) + "," + std::to_string(1 + i) + "," +
                    std::to_string(i % 3 * 0.6) +
                    R"(],"components":[{"type":"Rigidbody"},{"type":"BoxCollider"}]})";
        f.LoadJson(R"({"objects":[)" + objs + "]}");
        f.Advance(3.0);
        std::vector<float> out;
        for (int i = 0; i < 30; ++i) {
            const Transform& t = f.Find("/B" + std::to_string(i)).transform();
            out.insert(out.end(), {t.position().x, t.position().y, t.position().z, t.rotation().x,
                                   t.rotation().w});
        }
        return out;
    };
    // Compares 150 floats, five for each box, with no tolerance. The smallest difference in any
    // step would show up here.
    EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace sky
