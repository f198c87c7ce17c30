// A small mission scene, headless: fly the flying form from the on-screen controls, lock onto a
// target and destroy it through its health, and watch the traffic drive.
#include <gtest/gtest.h>

#include "KitTestHealth.h"
#include "platform/core/Registry.h"
#include "platform/input/Input.h"
#include "platform/input/TouchControls.h"
#include "platform/kits/FlightModel.h"
#include "platform/kits/TrafficCar.h"
#include "platform/kits/TrafficSystem.h"
#include "platform/kits/WeaponRack.h"
#include "support/Fixture.h"

namespace sky {
namespace {

// What the game's flying controls do with the on-screen controls, reduced to the kit's inputs.
class StickPilot : public Component {
    // Reads the controls each frame and passes them to the FlightModel on the same object. That
    // pointer is used unchecked, so the object must carry one, as the Jet in the scene below does.
    SKY_COMPONENT(StickPilot)
public:
    void Update() override {
        auto* f = GetComponent<FlightModel>();
        f->AxisControl({TouchControls::GetAxis("Mouse X"), TouchControls::GetAxis("Mouse Y")});
        f->TurnControl(TouchControls::GetAxis("Horizontal"));
        // Mouse Y drives both the pitch above and the throttle here, so one axis value lifts the
        // nose and adds speed together.
        f->SpeedUp(TouchControls::GetAxis("Mouse Y"));
        f->cruiseSpeed = TouchControls::GetButton("Forward") ? 15.f : 0.f;
        // GetButtonDown is true for a single frame per press, so holding the button launches once.
        if (TouchControls::GetButtonDown("Fire1") && f->weaponRack) f->weaponRack->LaunchWeapon();
    }
};
SKY_REGISTER_COMPONENT(StickPilot);

// The numbers fit together: three rounds of damage 10 use up the drone's 30 HP, and the drone is
// straight ahead, 156 from the gun and well within the lockRange of 500. The round and the car
// template are inactive because they serve as sources for clones.
constexpr const char* kScene = R"({"objects":[
  {"name":"Ground","position":[0,-0.5,0],"components":[{"type":"BoxCollider","size":[2000,1,2000]}]},
  {"name":"Round","tag":"Bullet","active":false,"components":[{"type":"Munition","damage":10,"speed":150}]},
  {"name":"Jet","tag":"Player","position":[0,50,0],"components":[
      {"type":"Rigidbody","useGravity":false},{"type":"BoxCollider","size":[4,1,6]},
      {"type":"KitTestHealth","HP":100},
      {"type":"FlightModel","weaponRack":"/Jet","limitX":1,"limitY":1,"maxSpeed":30},
      {"type":"WeaponRack","launchers":["/Jet/Gun"],"currentWeapon":0},
      {"type":"StickPilot"}],
   "children":[{"name":"Gun","position":[0,0,4],"components":[
      {"type":"Launcher","munition":"/Round","homing":true,"fireRate":0.3,"lockAngle":25,"lockRange":500}]}]},
  {"name":"Drone","tag":"Enemy","position":[0,50,160],"components":[
      {"type":"BoxCollider","size":[6,3,6]},{"type":"KitTestHealth","HP":30}]},
  {"name":"Loop","components":[{"type":"TrafficPath"}],"children":[
      {"name":"A","position":[-50,0,300]},{"name":"B","position":[50,0,300]},
      {"name":"C","position":[50,0,400]},{"name":"D","position":[-50,0,400]}]},
  {"name":"CarTpl","tag":"TrafficCar","active":false,"components":[
      {"type":"Rigidbody","isKinematic":true},{"type":"BoxCollider","size":[2,1.5,4]},
      {"type":"KitTestHealth","HP":20},{"type":"TrafficCar","speed":10}]},
  {"name":"Traffic","components":[{"type":"TrafficSystem","carTemplate":"/CarTpl","paths":["/Loop"],"carCount":4}]}
]})";

class FlightSceneTest : public testing::Headless {};

TEST_F(FlightSceneTest, FlyLockOnDestroyTargetAndTrafficMoves) {
    LoadJson(kScene);
    InputState& in = InputState::Of(rt());
    in.SetButton("Forward", true);
    in.SetAxis("Mouse Y", 0.5f);  // some throttle, a touch of nose-up
    Step(2);
    // Two frames of input are enough for a little speed and pitch; centring the stick keeps the
    // jet from climbing away from the drone's line.
    in.SetAxis("Mouse Y", 0.f);
    const Vec3 start = Find("/Jet").transform().position();
    std::vector<Vec3> cars;
    for (Object* c : rt().FindObjectsWithTag("TrafficCar"))
        cars.push_back(c->transform().position());
    // The inactive template carries the same tag, so exactly 4 means that just the spawned cars
    // are found.
    ASSERT_EQ(cars.size(), 4u);

    Advance(0.5);
    const Vec3 now = Find("/Jet").transform().position();
    // Half a second at the cruise speed of 15 covers about 7.5, so 5 leaves room for the body to
    // gather speed.
    EXPECT_GT(now.z - start.z, 5.f);  // flying along its nose
    // No button has been pressed yet: the homing launcher picks its target by itself.
    EXPECT_EQ(Get<Launcher>("/Jet/Gun").target.get(), &Find("/Drone"));

    for (int shot = 0; shot < 3; ++shot) {
        // The wait of 0.35 s after each press is a little longer than the launcher's fireRate of
        // 0.3, so the next press isn't refused. All three must hit, since two would leave 10 HP.
        in.PressButton("Fire1");
        Advance(0.35);
    }
    Advance(1.5);  // the last round arrives
    // FindPath returns a pointer that may be null, which is needed here because KitTestHealth
    // destroys its object once HP reaches 0.
    Object* drone = rt().activeScene().FindPath("/Drone");
    EXPECT_EQ(drone, nullptr) << "HP left: "
                              << (drone ? drone->GetComponent<testing::KitTestHealth>()->HP : 0);
    EXPECT_EQ(Get<testing::KitTestHealth>("/Jet").HP, 100);

    int moved = 0;
    auto after = rt().FindObjectsWithTag("TrafficCar");
    // Cars are paired by index, which relies on both searches returning them in the same order.
    // About 3 s at speed 10 is some 30 along the loop; even around a corner that is over 21 in a
    // straight line, well above 10.
    for (std::size_t i = 0; i < after.size() && i < cars.size(); ++i)
        moved += math::Distance(after[i]->transform().position(), cars[i]) > 10.f;
    EXPECT_EQ(moved, 4);
}

}  // namespace
}  // namespace sky
