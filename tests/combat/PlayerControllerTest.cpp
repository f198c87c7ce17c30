// The flying controls: what the on-screen controls become for the flight model, the weapon
// rack and the flight cameras, frame by frame.
#include <gtest/gtest.h>

#include <string>

#include "combat/FlyingForward.h"
#include "combat/PlayerController.h"
#include "combat/PlayerInputController.h"
#include "platform/input/Input.h"
#include "platform/kits/FlightCameraSwitcher.h"
#include "platform/kits/FlightModel.h"
#include "platform/kits/Launcher.h"
#include "platform/kits/WeaponRack.h"
#include "platform/ui/UISystem.h"
#include "support/Fixture.h"

namespace skyshift {
namespace {

// A jet with a two-slot rack (or the launchers given), the flight cameras, the forward button.
std::string Scene(const std::string& launchers = R"(["/Jet/Gun0","/Jet/Gun1"])",
                  const std::string& controller = R"({"type":"PlayerController"})",
                  bool cameras = true) {
    // The launchers text is pasted in as raw JSON, so it must be an array of object paths. An
    // empty controller leaves out the component together with its comma, which keeps the list
    // valid.
    std::string s = R"({"objects":[
      {"name":"Round","active":false,"components":[{"type":"Munition"}]},
      {"name":"Jet","tag":"Player","position":[0,50,0],"components":[
        {"type":"FlightModel","weaponRack":"/Jet","directVelocity":true,"yawRate":60},
        {"type":"WeaponRack","launchers":)" +
                    launchers + "}" + (controller.empty() ? "" : "," + controller) + R"(],
       "children":[
        {"name":"Gun0","components":[{"type":"Launcher","munition":"/Round","fireRate":0}]},
        {"name":"Gun1","components":[{"type":"Launcher","munition":"/Round","fireRate":0}]}]})";
    // The piece begins with a comma because the jet always stands before it. With cameras false,
    // no object in the scene has a camera switcher.
    if (cameras)
        s +=
            R"(,{"name":"Cams","components":[{"type":"FlightCameraSwitcher","cameras":["/Cams/A","/Cams/B"]}],
        "children":[{"name":"A","components":[{"type":"Camera"}]},{"name":"B","components":[{"type":"Camera"}]}]})";
    // This piece closes the objects array and the root object, so it has to come last. The forward
    // button is present whatever the other arguments are.
    s += R"(,{"name":"Canvas","components":[{"type":"Canvas"},{"type":"RectTransform"}],"children":[
        {"name":"ForwardBt","components":[{"type":"RectTransform"},{"type":"FlyingForward","flight":"/Jet","speed":40}]}]}]})";
    return s;
}

// Runs real frames on a jet from Scene and reads the results off its components. The accessors
// look their object up by path on each call, so after another LoadJson they give the new scene's
// components, where a kept reference would still point into the old one.
class PlayerControllerTest : public sky::testing::Headless {
protected:
    InputState& in() { return InputState::Of(rt()); }
    FlightModel& flight() { return Get<FlightModel>("/Jet"); }
    int Shots(const char* gun) { return Get<Launcher>(std::string("/Jet/") + gun).shots; }
};

// The buttons run against the rack's order: Fire1 selects index 1 (Gun1) and Fire2 selects index 0
// (Gun0). The index is stored in the rack, so it outlasts the press.
TEST_F(PlayerControllerTest, FireButtonsSelectTheirWeaponAndTheIndexStays) {
    LoadJson(Scene());
    Step();
    in().PressButton("Fire1");
    Step();
    EXPECT_EQ(Shots("Gun1"), 1);
    EXPECT_EQ(Shots("Gun0"), 0);
    EXPECT_EQ(Get<WeaponRack>("/Jet").currentWeapon, 1);
    // Three more frames without a new press: a press that lasted longer than its frame would raise
    // the count above 1.
    Step(3);
    EXPECT_EQ(Shots("Gun1"), 1) << "a press fires once";

    in().PressButton("Fire2");
    Step();
    EXPECT_EQ(Shots("Gun0"), 1);
    EXPECT_EQ(Get<WeaponRack>("/Jet").currentWeapon, 0);

    // Called directly, without a frame, so the shot counts at once. Fire2 left the index at 0,
    // which takes Gun0 from 1 to 2.
    Get<PlayerController>("/Jet")._shoot();  // a bound fire button: the selected weapon
    EXPECT_EQ(Shots("Gun0"), 2);
}

// Fire1 stores index 1 even when the rack's single launcher has index 0. The rack then finds
// nothing to fire, and the index is not pulled back into range.
TEST_F(PlayerControllerTest, WithOneWeaponFire1FiresNothing) {
    LoadJson(Scene(R"(["/Jet/Gun0"])"));
    Step();
    in().PressButton("Fire1");
    Step();
    EXPECT_EQ(Shots("Gun0"), 0);
    EXPECT_EQ(Shots("Gun1"), 0);
    EXPECT_EQ(Get<WeaponRack>("/Jet").currentWeapon, 1);
}

// The first frame starts at yaw 0, so its yaw is exactly the turn calls of that frame.
TEST_F(PlayerControllerTest, SimpleControlTurnsTwiceAndDropsDirectVelocity) {
    // The turn input is Horizontal alone in the full scheme (0.25), and Mouse X plus Horizontal in
    // the simple one (0.5 + 0.25 = 0.75). The scene starts with directVelocity true, so false in
    // the second case is the controller's doing.
    struct Case {
        bool simple;
        float expectedTurnInput;
        bool directVelocity;
    };
    for (const Case& c : {Case{false, 0.25f, true}, Case{true, 0.75f, false}}) {
        SCOPED_TRACE(c.simple ? "simple" : "full");
        const std::string ctl = std::string(R"({"type":"PlayerController","SimpleControl":)") +
                                (c.simple ? "true" : "false") + "}";
        LoadJson(Scene(R"(["/Jet/Gun0","/Jet/Gun1"])", ctl), c.simple ? "Simple" : "Full");
        // The two axes get different values so that the yaw tells which of them turned the jet:
        // 0.25, 0.5 or 0.75.
        in().SetAxis("Mouse X", 0.5f);
        in().SetAxis("Horizontal", 0.25f);
        Step();
        const float dt = static_cast<float>(kFrame);
        // The factor 60 is the yawRate given in Scene, so changing it there means changing it
        // here.
        EXPECT_NEAR(flight().yaw, c.expectedTurnInput * dt * 60.f, 1e-5f);
        EXPECT_EQ(flight().simpleControl, c.simple);
        EXPECT_EQ(flight().directVelocity, c.directVelocity);
        EXPECT_GT(flight().roll, 0.f);  // the stick rolls in both schemes
        // Axis values stay until they are set again, so they are zeroed here and the next case
        // does not depend on what loading a scene clears.
        in().SetAxis("Mouse X", 0.f);
        in().SetAxis("Horizontal", 0.f);
    }
}

TEST_F(PlayerControllerTest, TurningSimpleControlOffRestoresTheRememberedSwitch) {
    LoadJson(Scene(R"(["/Jet/Gun0","/Jet/Gun1"])",
                   R"({"type":"PlayerController","SimpleControl":true})"));
    // In this first frame the scene's true is saved in directVelBack and the switch is then
    // cleared. From here on the saved copy is what remembers it.
    Step();
    EXPECT_TRUE(Get<PlayerController>("/Jet").directVelBack);
    EXPECT_FALSE(flight().directVelocity);
    Get<PlayerController>("/Jet").SimpleControl = false;
    // The field is read during a frame, so the switch comes back with this step and not with the
    // assignment.
    Step();
    EXPECT_TRUE(flight().directVelocity);
}

TEST_F(PlayerControllerTest, CruiseIsFifteenWhileForwardIsHeldAndZeroOtherwise) {
    LoadJson(Scene());
    // SetButton holds the button down across all three frames, while PressButton elsewhere gives a
    // single press.
    in().SetButton("Forward", true);
    Step(3);
    EXPECT_EQ(flight().cruiseSpeed, 15.f);
    in().SetButton("Forward", false);
    Step();
    EXPECT_EQ(flight().cruiseSpeed, 0.f);

    // The forward button writes its own speed, but only until the controller's next frame.
    auto& ui = UISystem::Of(rt());
    // The press writes 40 at once, without a frame, so it has to be checked before the next Step.
    // In that step the controller sees Forward not held and writes 0 over it.
    ui.SendDown(Find("/Canvas/ForwardBt"), {0, 0});
    EXPECT_EQ(flight().cruiseSpeed, 40.f);
    Step();
    EXPECT_EQ(flight().cruiseSpeed, 0.f);
}

TEST_F(PlayerControllerTest, CameraButtonSwitchesToTheNextCameraAndWraps) {
    LoadJson(Scene());
    Step();
    auto& cams = Get<FlightCameraSwitcher>("/Cams");
    // With two cameras the index goes from 0 to 1, and the second press takes it back to 0.
    in().PressButton("C");
    Step();
    EXPECT_EQ(cams.index, 1);
    in().PressButton("C");
    Step();
    EXPECT_EQ(cams.index, 0);
}

TEST_F(PlayerControllerTest, WithoutCamerasTheCameraButtonDoesNothing) {
    LoadJson(Scene(R"(["/Jet/Gun0","/Jet/Gun1"])", R"({"type":"PlayerController"})", false));
    // The capture begins after loading, so just the messages of the two frames count.
    log::Capture logs;
    in().PressButton("C");
    in().SetButton("Forward", true);
    Step(2);
    EXPECT_EQ(flight().cruiseSpeed, 15.f) << "the rest of the frame's commands still run";
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(PlayerControllerTest, NoCommandsWithoutAFlightModelOrWhileInactive) {
    // Inactive: the stick and forward button change nothing.
    LoadJson(
        Scene(R"(["/Jet/Gun0","/Jet/Gun1"])", R"({"type":"PlayerController","Active":false})"));
    in().SetAxis("Mouse X", 1.f);
    in().SetButton("Forward", true);
    in().PressButton("Fire2");
    // The controller writes 15 or 0 here, so a 7 that survives two frames shows that it wrote
    // nothing at all.
    flight().cruiseSpeed = 7.f;
    Step(2);
    EXPECT_EQ(flight().roll, 0.f);
    EXPECT_EQ(flight().cruiseSpeed, 7.f);
    EXPECT_EQ(Shots("Gun0"), 0);

    // On an object without a flight model it stays quiet.
    log::Capture logs;
    // The forward button and the stick are still held from above, so this controller has commands
    // to ignore.
    Object& bare = Create("Bare");
    auto& pc = bare.AddComponent<PlayerController>();
    Step(2);
    EXPECT_EQ(pc.flight.get(), nullptr);
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(PlayerControllerTest, PulledBackStickPitchesButGivesNoThrottle) {
    LoadJson(Scene());
    // Full backward stick: the pitch follows it below zero, while the throttle stays at exactly 0
    // and does not go negative.
    in().SetAxis("Mouse Y", -1.f);
    Step();
    EXPECT_LT(flight().pitch, 0.f);
    EXPECT_EQ(flight().throttleSpeed, 0.f);
}

// Adds nothing to the fixture; it gives the other controller a suite name of its own while sharing
// the scene and the accessors.
class PlayerInputControllerTest : public PlayerControllerTest {};

TEST_F(PlayerInputControllerTest, Fire1LaunchesTheSelectedWeaponWithoutChangingIt) {
    LoadJson(Scene(R"(["/Jet/Gun0","/Jet/Gun1"])", R"({"type":"PlayerInputController"})"));
    Step();
    in().PressButton("Fire1");
    Step();
    // The same Fire1 that makes PlayerController select Gun1 here fires index 0, the rack's
    // starting choice.
    EXPECT_EQ(Shots("Gun0"), 1);
    EXPECT_EQ(Shots("Gun1"), 0);
    EXPECT_EQ(Get<WeaponRack>("/Jet").currentWeapon, 0);
}

class FlyingForwardTest : public PlayerControllerTest {};

TEST_F(FlyingForwardTest, PressCruisesAtItsSpeedAndReleaseStops) {
    // The empty controller matters: a PlayerController would write 0 over the cruise speed in the
    // next frame, and the 40 could not last two steps.
    LoadJson(Scene(R"(["/Jet/Gun0"])", ""));
    Step();
    auto& ui = UISystem::Of(rt());
    ui.SendDown(Find("/Canvas/ForwardBt"), {0, 0});
    Step(2);
    EXPECT_EQ(flight().cruiseSpeed, 40.f);
    // The release also acts at once, so no frame is needed before the check.
    ui.SendUp(Find("/Canvas/ForwardBt"), {0, 0});
    EXPECT_EQ(flight().cruiseSpeed, 0.f);
}

}  // namespace
}  // namespace skyshift
