/*
 * Exercises the gameplay kits one at a time in a headless runtime: cameras, HUD, popups, minimap,
 * enemy aircraft, traffic, car and bike. Each test builds its objects in code, sets the public
 * fields, runs frames and then reads fields, positions or the labels drawn through Gui. Components
 * look for other objects by tag or type during a frame, so objects and their tags have to be in
 * place before the Step whose result is checked. Where a test repeats its setup in a loop, it
 * destroys the objects of the previous pass first.
 */
#include <gtest/gtest.h>

#include "KitTestHealth.h"
#include "platform/kits/BikePhysics.h"
#include "platform/kits/CarController.h"
#include "platform/kits/DamagePopups.h"
#include "platform/kits/EnemyAircraft.h"
#include "platform/kits/FlightCameraSwitcher.h"
#include "platform/kits/FlightHud.h"
#include "platform/kits/Minimap.h"
#include "platform/kits/Munition.h"
#include "platform/kits/TrafficCar.h"
#include "platform/kits/TrafficSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Gui.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "support/Fixture.h"

namespace sky {
namespace {

class KitsTest : public testing::Headless {
protected:
    // Copies the texts of the current Gui labels in their drawing order. Comparing the whole list
    // also proves that nothing else was drawn.
    std::vector<std::string> Labels() {
        std::vector<std::string> out;
        for (auto& l : Gui::Of(rt()).labels()) out.push_back(l.text);
        return out;
    }
};

TEST_F(KitsTest, CameraSwitcherLeavesOnlyTheNextCameraEnabledAndWraps) {
    Object& rig = Create("Rig");
    auto& sw = rig.AddComponent<FlightCameraSwitcher>();
    std::vector<Camera*> cams;
    for (int i = 0; i < 3; ++i)
        cams.push_back(&Create("Cam" + std::to_string(i), &rig).AddComponent<Camera>());
    sw.cameras.assign(cams.begin(), cams.end());
    Step();
    // One digit per camera in creation order, so "010" means that just the second is enabled.
    auto enabled = [&] {
        std::string s;
        for (Camera* c : cams) s += c->enabled() ? '1' : '0';
        return s;
    };
    // All three cameras were added enabled; the first frame has already switched off those other
    // than index 0.
    EXPECT_EQ(enabled(), "100");
    sw.SwitchCameras();
    EXPECT_EQ(enabled(), "010");
    sw.SwitchCameras();
    // The third switch in all: the index goes 0, 1, 2 and back to 0.
    sw.SwitchCameras();
    EXPECT_EQ(sw.index, 0);
    EXPECT_EQ(enabled(), "100");
    sw.cameras.clear();
    // With an empty list there is no camera to step to or wrap around, and the index must stay as
    // it was.
    sw.SwitchCameras();  // nothing to switch
    EXPECT_EQ(sw.index, 0);
}

TEST_F(KitsTest, HudDrawsFlightFiguresInModeZeroAndOnlyTheGameOverScreenInModeOne) {
    Object& jet = Create("Jet");
    jet.transform().SetPosition({0, 42, 0});
    auto& f = jet.AddComponent<FlightModel>();
    auto& hud = Create("Hud").AddComponent<FlightHud>();
    hud.flight = &f;
    Step();
    auto l = Labels();
    EXPECT_NE(std::find(l.begin(), l.end(), "Height 42"), l.end());
    hud.mode = 1;
    Step();
    // The full list is compared, so a height figure left over from mode 0 would fail the test.
    EXPECT_EQ(Labels(), std::vector<std::string>{"GAME OVER"});
}

TEST_F(KitsTest, DamagePopupsAreMadeOnceAndTheirTextFadesAway) {
    // This has to come before the first Initialize, which creates the instance for this runtime.
    EXPECT_FALSE(DamagePopups::initialized(rt()));
    DamagePopups& a = DamagePopups::Initialize(rt());
    // A second call must return the same object, or popups could be split between two instances.
    EXPECT_EQ(&DamagePopups::Initialize(rt()), &a);
    Step();
    DamagePopups::Show("37", {0, 0, 10});
    Step();
    EXPECT_EQ(Labels(), std::vector<std::string>{"37"});
    Advance(1.1);
    // Both are checked because text that has merely faded out could still sit in the list and pile
    // up over a long mission.
    EXPECT_TRUE(a.popups().empty());
    EXPECT_TRUE(Labels().empty());
}

TEST_F(KitsTest, MinimapMarksAreTurnedWithThePlayerAndLimitedToItsRange) {
    Object& p = Create("P");
    p.transform().SetEulerAngles({0, 90, 0});  // facing +X
    auto& map = Create("Map").AddComponent<Minimap>();
    map.player = &p;
    map.range = 100;
    Object& e = Create("E");
    e.SetTag("Enemy");
    e.transform().SetPosition({50, 0, 0});
    Object& t = Create("T");
    t.SetTag("TrafficCar");
    t.transform().SetPosition({0, 0, 50});  // on the player's left
    // At 500 this enemy is far beyond the range of 100, so it gets no mark and the count below is
    // 3, not 4.
    Create("Far").SetTag("Enemy");
    rt().Find("Far")->transform().SetPosition({500, 0, 0});
    // Marks works from the current positions when called, so no Step is needed.
    auto marks = map.Marks();
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].kind, 'P');
    EXPECT_EQ(marks[1].kind, 'E');
    // Mark positions are relative to the player's heading and divided by the range. The enemy 50
    // along +X is straight ahead of a player facing +X, so y is 50 / 100 = 0.5 and x is 0.
    EXPECT_NEAR(marks[1].position.y, 0.5f, 1e-4f);
    EXPECT_NEAR(marks[1].position.x, 0.f, 1e-4f);
    EXPECT_EQ(marks[2].kind, 'T');
    EXPECT_NEAR(marks[2].position.x, -0.5f, 1e-4f);
    // Without a player there is no centre or heading to measure from, so even the enemies get no
    // mark.
    map.player = nullptr;
    EXPECT_TRUE(map.Marks().empty());
}

TEST_F(KitsTest, AMinimapOnAUiElementDrawsInsideItAndNotWhileItIsScaledAway) {
    Object& canvas = Create("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<RectTransform>().SetSize({1920, 1080});
    Object& ui = Create("Map", &canvas);
    auto& rect = ui.AddComponent<RectTransform>();
    rect.SetSize({240, 240});
    rect.SetAnchor({0, 1});
    // Local y points up, so -230 from the top edge puts the centre at screen (150, 230); half of
    // 240 to each side gives the bounds tested below.
    ui.transform().SetLocalPosition({150, -230, 0});  // the upper left corner
    auto& map = ui.AddComponent<Minimap>();
    Object& p = Create("P");
    map.player = &p;
    Create("E").SetTag("Enemy");
    rt().Find("E")->transform().SetPosition({0, 0, 125});  // half the range ahead
    Step();
    const auto& labels = Gui::Of(rt()).labels();
    // An assert, since front() and back() are read below and need labels to exist.
    ASSERT_EQ(labels.size(), 2u);
    // Screen y grows downward: the element spans x 30..270, y 110..350 of a 1920 x 1080 screen.
    for (const auto& l : labels) {
        // The centre of each label is tested, not its box, so a mark near the rim may overlap the
        // edge a little.
        const float cx = l.rect.x + l.rect.width / 2, cy = l.rect.y + l.rect.height / 2;
        EXPECT_GT(cx, 30);
        EXPECT_LT(cx, 270);
        EXPECT_GT(cy, 110);
        EXPECT_LT(cy, 350);
    }
    EXPECT_EQ(labels.back().text, "\u25B2") << "the player's mark is drawn last, over the others";
    EXPECT_LT(labels.front().rect.y + labels.front().rect.height / 2, 230)
        << "an enemy ahead is above the centre";
    // A scale of zero hides the element while its components stay enabled, so the map has to
    // notice the scale itself.
    ui.transform().SetLocalScale({0, 0, 0});
    Step();
    EXPECT_TRUE(Gui::Of(rt()).labels().empty());
}

// The colour-blind-safe palette tells foes and traffic apart by shape as well as colour: an orange
// cross and a sky-blue square, where the usual marks are a red and a yellow dot; the player's
// triangle stays.
TEST_F(KitsTest, TheColourBlindPaletteGivesFoesAndTrafficShapesOfTheirOwn) {
    Object& p = Create("P");
    auto& map = Create("Map").AddComponent<Minimap>();
    map.player = &p;
    Create("E").SetTag("Enemy");
    rt().Find("E")->transform().SetPosition({0, 0, 50});
    Create("T").SetTag("TrafficCar");
    rt().Find("T")->transform().SetPosition({50, 0, 0});
    struct Case {
        bool safe;
        const char *foe, *traffic;
        Color foeColour, trafficColour;
    };
    // The usual marks come first, then the safe ones. Both passes use the same map, so a change of
    // the setting must show in the next frame without rebuilding anything.
    for (const Case& c : {Case{false, "\u25CF", "\u25CF", Color::Red(), Color{1, 1, 0, 1}},
                          Case{true, "\u2716", "\u25A0", Color{0.902f, 0.624f, 0, 1},
                               Color{0.337f, 0.706f, 0.914f, 1}}}) {
        UISystem::Of(rt()).colourBlindPalette = c.safe;
        Step();
        const auto& labels = Gui::Of(rt()).labels();
        // Drawing order is the enemy, the car, then the player; the indices below depend on it.
        ASSERT_EQ(labels.size(), 3u);  // the enemy, the car, the player last
        EXPECT_EQ(labels[0].text, c.foe) << c.safe;
        EXPECT_EQ(labels[1].text, c.traffic) << c.safe;
        EXPECT_EQ(labels[2].text, "\u25B2");
        EXPECT_EQ(labels[0].style.color, c.foeColour) << c.safe;
        EXPECT_EQ(labels[1].style.color, c.trafficColour) << c.safe;
    }
}

TEST_F(KitsTest, EnemyAircraftNeverAimsBelowTheBattleCentreWhileFixedFloorIsOn) {
    // The player is at height 20, below the centre at 100. With the floor on the aim is raised to
    // 100; with it off the aim follows the player down to 20.
    for (bool floor : {true, false}) {
        Object& centre = Create("Centre");
        centre.transform().SetPosition({0, 100, 0});
        centre.AddComponent<BattleCenter>().FixedFloor = floor;
        Object& player = Create("Player");
        player.SetTag("Player");
        player.transform().SetPosition({0, 20, 60});
        Object& plane = Create("Plane");
        plane.transform().SetPosition({0, 110, 0});
        plane.AddComponent<FlightModel>();
        auto& ai = plane.AddComponent<EnemyAircraft>();
        Step();
        // The test never assigns battleCenter; the aircraft found it during the Step.
        EXPECT_EQ(ai.battleCenter.get(), centre.GetComponent<BattleCenter>());
        EXPECT_TRUE(ai.attacking);
        EXPECT_FLOAT_EQ(ai.aimPoint.y, floor ? 100.f : 20.f);
        EXPECT_TRUE(plane.GetComponent<FlightModel>()->autoPilot);
        // The AI steers by handing its aim point to the FlightModel's autopilot, so the two must
        // agree after each frame.
        EXPECT_EQ(plane.GetComponent<FlightModel>()->autoTarget, ai.aimPoint);
        // Outside the battle area it circles the centre instead.
        player.transform().SetPosition({0, 100, 900});
        Step();
        EXPECT_FALSE(ai.attacking);
        // The length is taken from the world origin, which works because the centre has x and z of
        // 0.
        EXPECT_NEAR(glm::length(Vec2(ai.aimPoint.x, ai.aimPoint.z)), ai.orbitRadius, 1e-3f);
        // Without this the next pass would have two centres and two players, and the aircraft
        // could pick the old ones.
        for (Object* o : {&centre, &player, &plane}) rt().Destroy(*o);
        Step();
    }
}

TEST_F(KitsTest, EnemyAircraftFiresItsEnabledLaunchersAtAPlayerAhead) {
    Object& player = Create("Player");
    player.SetTag("Player");
    player.transform().SetPosition({0, 50, 80});
    Object& plane = Create("Plane");
    plane.transform().SetPosition({0, 50, 0});
    plane.AddComponent<FlightModel>();
    plane.AddComponent<EnemyAircraft>();
    Object& tpl = Create("Round");
    tpl.SetTag("EnemyBullet");
    tpl.AddComponent<Munition>();
    // An inactive template isn't counted by tag, so the count of 1 below is the fired clone alone.
    tpl.SetActive(false);
    auto& gun = Create("Gun", &plane).AddComponent<Launcher>();
    gun.munition = &tpl;
    gun.fireRate = 10;
    Step();
    EXPECT_EQ(gun.shots, 1);
    EXPECT_EQ(rt().CountWithTag("EnemyBullet"), 1);
    gun.SetEnabled(false);  // out of range for the game's gate
    // Taking the delay away leaves the disabled state as the one thing holding the gun back over
    // the next five frames.
    gun.fireRate = 0;
    Step(5);
    EXPECT_EQ(gun.shots, 1);
}

class TrafficTest : public testing::Headless {
protected:
    // A closed rectangle 200 long and 20 wide. Its first side runs along +Z from the origin, so up
    // to 200 a car's z equals its distance along the path.
    Object& Loop() {
        Object& loop = Create("Loop");
        loop.AddComponent<TrafficPath>().points = {
            {0, 0, 0}, {0, 0, 200}, {20, 0, 200}, {20, 0, 0}};
        return loop;
    }
    TrafficCar& Car(const std::string& name, TrafficPath& path, float at) {
        Object& o = Create(name);
        o.SetTag("TrafficCar");
        auto& c = o.AddComponent<TrafficCar>();
        // The path has to be set before PlaceAt, which turns the distance into a position on it.
        c.path = &path;
        c.PlaceAt(at);
        return c;
    }
};

TEST_F(TrafficTest, CarsKeepASteadySpeedAndStopShortOfACarAhead) {
    auto& path = *Loop().GetComponent<TrafficPath>();
    auto& lead = Car("Lead", path, 20);
    auto& follow = Car("Follow", path, 0);
    // speed is what the car aims for and currentSpeed what it is doing. A target of 0 makes the
    // lead car a standing obstacle 20 ahead.
    lead.speed = 0;  // stalled
    Advance(5.0);
    EXPECT_FLOAT_EQ(follow.currentSpeed, 0.f);
    EXPECT_TRUE(follow.blocked);
    const float gap = math::Distance(follow.transform().position(), lead.transform().position());
    // The upper limit shows that the follower closes up before it stops, the lower one that it
    // doesn't run into the lead car.
    EXPECT_LE(gap, follow.stopDistance + 0.5f);
    EXPECT_GT(gap, 3.f);
    lead.speed = 10;
    Advance(6.0);
    EXPECT_FALSE(follow.blocked);
    EXPECT_FLOAT_EQ(follow.currentSpeed, 10.f);
    // Past 40 the follower is well beyond the place where the lead car stood, so it has really
    // driven on.
    EXPECT_GT(follow.transform().position().z, 40.f);
}

// A car coming up behind the player's vehicle waits short of it instead of shoving it along; one
// flying over the lane holds nobody up.
TEST_F(TrafficTest, CarsWaitWellBehindThePlayersVehicleButNotBelowOneFlyingOver) {
    auto& path = *Loop().GetComponent<TrafficPath>();
    auto& car = Car("Car", path, 0);
    // The player has a tag but no collider or body, so what stops the car can't be a physics
    // contact.
    Object& player = Create("Player");
    player.SetTag("Player");
    player.transform().SetPosition({0, 0, 40});
    Advance(6.0);
    EXPECT_TRUE(car.blocked);
    const float gap = 40.f - car.transform().position().z;
    EXPECT_LE(gap, car.playerGap + 0.5f);
    EXPECT_GT(gap, 3.f);  // never touching it
    // Only the height changes; x and z still lie on the lane, so the car must take height into
    // account.
    player.transform().SetPosition({0, 30, 40});
    Advance(6.0);
    EXPECT_FALSE(car.blocked);
    EXPECT_GT(car.transform().position().z, 60.f);
}

TEST_F(TrafficTest, ADeactivatedCarIsReplacedByAFreshCloneAfterTheDelay) {
    Object& loop = Loop();
    Object& tpl = Create("CarTpl");
    tpl.SetTag("TrafficCar");
    tpl.AddComponent<TrafficCar>();
    tpl.AddComponent<testing::KitTestHealth>().HP = 20;
    // Kept inactive, the template neither drives nor counts as one of the three cars.
    tpl.SetActive(false);
    Object& sys = Create("Traffic");
    auto& ts = sys.AddComponent<TrafficSystem>();
    ts.carTemplate = &tpl;
    ts.paths = {loop.GetComponent<TrafficPath>()};
    ts.carCount = 3;
    ts.recycleDelay = 2;
    Step();
    ASSERT_EQ(rt().CountWithTag("TrafficCar"), 3);
    Object* dead = rt().FindWithTag("TrafficCar");
    // HP is written directly because ApplyDamage would destroy the object, as destroyOnDeath is
    // true by default, and this test needs a car that is merely inactive.
    dead->GetComponent<testing::KitTestHealth>()->HP = 0;  // died
    dead->SetActive(false);
    // Half of the recycleDelay of 2 s: the dead car is gone and not yet replaced. The further 1.2
    // s below brings the total to 2.2 s, just past the delay.
    Advance(1.0);
    EXPECT_EQ(rt().CountWithTag("TrafficCar"), 2);
    Advance(1.2);
    EXPECT_EQ(rt().CountWithTag("TrafficCar"), 3);
    EXPECT_EQ(ts.recycled, 1);
    // A dead car that was just switched on again would still have 0 HP; 20 shows that each car
    // carries the template's value.
    for (Object* c : rt().FindObjectsWithTag("TrafficCar"))
        EXPECT_EQ(c->GetComponent<testing::KitTestHealth>()->HP, 20);
}

TEST_F(KitsTest, CarAcceleratesToItsTopSpeedAndBrakesToAStop) {
    Create("Ground").AddComponent<BoxCollider>().size = {2000, 1, 2000};
    // The box is 1 high, so lowering it by 0.5 puts its top face at height 0.
    rt().Find("Ground")->transform().SetPosition({0, -0.5f, 0});
    Object& car = Create("Car");
    car.transform().SetPosition({0, 0.5f, 0});
    car.AddComponent<Rigidbody>().mass = 1200;
    car.AddComponent<BoxCollider>();
    auto& cc = car.AddComponent<CarController>();
    // With the controls off, throttle and brake keep the values set here.
    cc.useControls = false;
    cc.drive.topSpeed = 20;
    cc.throttle = 1;
    Advance(4.0);
    EXPECT_NEAR(cc.CurrentSpeed(), 20.f, 0.5f);
    EXPECT_GT(car.transform().position().z, 30.f);
    cc.throttle = 0;
    cc.brake = 1;
    // Falling from about 20 to below 0.5 in 1.5 s takes a deceleration of roughly 13, more than
    // merely letting go of the throttle should give.
    Advance(1.5);
    EXPECT_LT(cc.CurrentSpeed(), 0.5f);
}

TEST_F(KitsTest, BikeAddsItsCentreOfMassShiftToTheBody) {
    Object& bike = Create("Bike");
    auto& rb = bike.AddComponent<Rigidbody>();
    rb.useGravity = false;
    rb.centerOfMass = {0, -0.3f, 0};
    bike.AddComponent<BoxCollider>();
    auto& bp = bike.AddComponent<BikePhysics>();
    bp.useControls = false;
    // These frames let the bike take up the body's own centre of mass before any shift is applied.
    Step(2);
    bp.bikeSetting.shiftCenter = {1, 0, 0};
    Step(2);
    // The shift is added to the original centre, not to the last result: two frames with a shift
    // of 1 give x = 1, not 2.
    EXPECT_EQ(rb.centerOfMass, Vec3(1, -0.3f, 0));
    bp.bikeSetting.shiftCenter = {0, 0, 0};
    Step(2);
    // Clearing the shift must restore the original centre exactly, with nothing left over.
    EXPECT_EQ(rb.centerOfMass, Vec3(0, -0.3f, 0));
    EXPECT_FLOAT_EQ(bp.CurrentSpeed(), 0.f);
}

}  // namespace
}  // namespace sky
