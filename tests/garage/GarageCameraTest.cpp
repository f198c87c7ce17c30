/*
 * Exercises the garage cameras: the free-look rig with its menu presets and limits, the component
 * that turns the rig back on at a press, the drag-driven orbit pad and the circling cameras, plus
 * the component that resets a car's height. Menus leave flags in the Manager, and the rig uses
 * them up in its first update with time running, after which mouse input adds to the preset
 * angles. Input is set by hand between frames, so a value stays in force until a test changes it.
 */
#include <gtest/gtest.h>

#include "garage/CameraRotateEffect.h"
#include "garage/FreeLookRig.h"
#include "garage/MyTouchPad.h"
#include "garage/OnFreeLook.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/UISystem.h"
#include "progress/Manager.h"
#include "support/Fixture.h"

namespace skyshift {
namespace {

// The rig with its defaults: root, pivot (tilted 10 degrees about y in the scene), camera.
const char* kRig = R"({"objects":[
  {"name":"Rig","components":[{"type":"FreeLookRig"},{"type":"OnFreeLook"}],"children":[
    {"name":"Pivot","rotation":[0,10,0],"children":[{"name":"Cam","components":[{"type":"Camera"}]}]}]},
  {"name":"Car","tag":"Player","position":[10,0,0]}]})";

class GarageCameraTest : public sky::testing::Headless {
protected:
    FreeLookRig& rig() { return Get<FreeLookRig>("/Rig"); }
    InputState& input() { return InputState::Of(rt()); }
    // The press lasts one frame. The release is set afterwards without a step, so components first
    // see it in the next frame a test runs. Without a touch, only the pointer goes down.
    void Click(bool touch) {
        if (touch) input().SetTouch(true, {300, 200});
        input().SetPointer({300, 200}, true);
        Step();
        input().SetPointer({300, 200}, false);
        input().SetTouch(false, {300, 200});
    }
};

TEST_F(GarageCameraTest, TheRigStartsWithItsTableDefaults) {
    LoadJson(kRig);
    FreeLookRig& r = rig();
    EXPECT_TRUE(r.autoTargetPlayer);
    EXPECT_EQ(r.updateType, FreeLookRig::UpdateType::FixedUpdate);
    EXPECT_EQ(r.moveSpeed, 1.f);
    EXPECT_EQ(r.turnSpeed, 1.5f);
    EXPECT_EQ(r.turnSmoothing, 0.f);
    EXPECT_EQ(r.tiltMax, 75.f);
    EXPECT_EQ(r.tiltMin, 45.f);
    EXPECT_FALSE(r.lockCursor);
    EXPECT_FALSE(r.verticalAutoReturn);
    EXPECT_EQ(r.camera.get(), &Find("/Rig/Pivot/Cam"));
    EXPECT_EQ(r.pivot.get(), &Find("/Rig/Pivot"));
    EXPECT_NEAR(r.pivotEulers.y, 10, 1e-3);
    Step(3);  // the first fixed step comes with the second frame
    EXPECT_EQ(r.target.get(), &Find("/Car"));
    // Fixed-step follow: a blend toward the target by step time x move speed.
    const float x = Find("/Rig").transform().position().x;
    // The car stands at x = 10, so staying below 1 means the rig has covered less than a tenth of
    // the way and didn't jump to its target.
    EXPECT_GT(x, 0.f);
    EXPECT_LT(x, 1.f);
}

TEST_F(GarageCameraTest, MenuPresetsActInTheFirstUpdateAfterTheTouchThenInputTurnsOnFromThere) {
    struct Case {
        bool tyres;
        float look, tilt;
    };
    for (const Case& c : {Case{false, -18.f, 1.2f}, Case{true, 12.f, -15.f}}) {
        SCOPED_TRACE(c.tyres);
        LoadJson(kRig, c.tyres ? "Tyres" : "Paint");
        Step();
        Manager& m = Manager::Instance();
        m.fromPaint = m.fromPaintRot = !c.tyres;
        m.fromTyre = m.fromTyreRot = c.tyres;
        rig().SetEnabled(false);
        Step(3);  // a flag waits while the rig is off
        EXPECT_TRUE(m.fromPaint || m.fromTyre);
        // This frame only switches the rig back on. The flags are still set after it and are used
        // up in the next step.
        Click(true);
        EXPECT_TRUE(rig().enabled());
        EXPECT_TRUE(m.fromPaint || m.fromTyre);
        Step();
        EXPECT_EQ(rig().lookAngle, c.look);
        EXPECT_EQ(rig().tiltAngle, c.tilt);
        EXPECT_FALSE(m.fromPaint || m.fromPaintRot || m.fromTyre || m.fromTyreRot);
        // Turn smoothing 0: both rotations are taken in the same frame.
        EXPECT_NEAR(Find("/Rig").transform().localEulerAngles().y,
                    c.look < 0 ? 360 + c.look : c.look, 1e-3);
        // Tilting must keep the 10 degrees about y that the pivot has in the scene.
        EXPECT_NEAR(Find("/Rig/Pivot").transform().localEulerAngles().y, 10, 1e-3);
        input().SetAxis("Mouse X", 2);
        input().SetAxis("Mouse Y", 1);
        Step();
        input().SetAxis("Mouse X", 0);
        input().SetAxis("Mouse Y", 0);
        // Turn speed 1.5 scales both axes: 2 x 1.5 adds 3 to the look and 1 x 1.5 takes 1.5 off
        // the tilt. The paint preset thus goes from -18 to -15 and from 1.2 to -0.3.
        EXPECT_FLOAT_EQ(rig().lookAngle, c.look + 3);
        EXPECT_FLOAT_EQ(rig().tiltAngle, c.tilt - 1.5f);
    }
}

TEST_F(GarageCameraTest, TiltIsLimitedButAPresetIsAppliedOutsideTheLimits) {
    LoadJson(kRig);
    // The lower limit is given as a positive number and applied negated, so 10 means no lower than
    // -10. The mouse would ask for 100 x 1.5 = 150 degrees.
    rig().tiltMin = 10;
    input().SetAxis("Mouse Y", 100);
    Step();
    EXPECT_EQ(rig().tiltAngle, -10);
    // This flag alone sets the tilt. The mouse axis is still at 100, yet the result is exactly
    // -15, so the frame that takes a preset adds no input and applies no limit.
    Manager::Instance().fromTyreRot = true;
    Step();
    EXPECT_EQ(rig().tiltAngle, -15);
}

TEST_F(GarageCameraTest, AtTimeScaleZeroTheRigNeitherTurnsNorUsesUpAFlag) {
    LoadJson(kRig);
    Step();
    // This flag alone sets the look angle.
    Manager::Instance().fromPaint = true;
    Time::SetTimeScale(0);
    input().SetAxis("Mouse X", 5);
    Step(3);
    EXPECT_EQ(rig().lookAngle, 0);
    EXPECT_TRUE(Manager::Instance().fromPaint);
    Time::SetTimeScale(1);
    Step();
    // The mouse axis is still 5, which would add 7.5, but the preset frame ignores it and lands on
    // -18.
    EXPECT_FLOAT_EQ(rig().lookAngle, -18);
}

TEST_F(GarageCameraTest, AMousePressWithoutATouchBringsTheRigBack) {
    LoadJson(kRig);
    Step();
    rig().SetEnabled(false);
    log::Capture logs;
    Click(false);
    EXPECT_TRUE(rig().enabled());
    EXPECT_EQ(logs.Count("In Touch"), 1);
    EXPECT_EQ(logs.Count("Touch Position : (300.0, 200.0)"), 1);
    // The mouse position stands in for the missing touch in the recorded touch data.
    EXPECT_EQ(Get<OnFreeLook>("/Rig").touch.position, Vec2(300, 200));
    Step(2);  // no press, nothing more
    EXPECT_EQ(logs.Count("In Touch"), 1);
}

TEST_F(GarageCameraTest, TouchPadClampsThePitchAndLooksAtItsTarget) {
    LoadJson(
        R"({"objects":[{"name":"Pad","position":[0,0,-10],"components":[{"type":"MyTouchPad","target":"/T",
      "orbitXSpeed":1,"orbitYSpeed":1,"minOrbitY":10,"maxOrbitY":40}]},{"name":"T","position":[0,0,0]}]})");
    Step();
    MyTouchPad& pad = Get<MyTouchPad>("/Pad");
    // The 50 drags add up to 150 units sideways and give an orbit of 3, or 0.02 per unit at speed
    // 1. The pitch is driven down to its minimum of 10 and stays there.
    for (int i = 0; i < 50; ++i)
        pad.OnDrag(PointerEvent{{0, 0}, {3, -40}, 0});  // up and to the right
    EXPECT_EQ(pad.orbitY, 10);
    EXPECT_NEAR(pad.orbitX, 3.f, 1e-4);
    for (int i = 0; i < 50; ++i) pad.OnDrag(PointerEvent{{0, 0}, {0, 40}, 0});  // down
    EXPECT_EQ(pad.orbitY, 40);
    // Heading from the look-at: still facing the target straight ahead.
    EXPECT_NEAR(Find("/Pad").transform().eulerAngles().y, 0, 1e-3);
}

TEST_F(GarageCameraTest, RotateEffectPullsBackForFourPointTwoSecondsThenOnlyCircles) {
    LoadJson(R"({"objects":[{"name":"T"},
      {"name":"Cam1","position":[0,0,-5],"components":[{"type":"CameraRotateEffect","speed":1,"target":"/T"}]},
      {"name":"Cam2","position":[0,0,-5],"components":[{"type":"CameraRotateEffect2","speed":1,"target":"/T"}]}]})");
    // The target is at the origin, so the distance from the origin is the orbit radius.
    auto radius = [&](const char* p) { return glm::length(Find(p).transform().position()); };
    // Just past the 4.2 s of pulling back, so the stop flag is set and the radius reached here
    // must hold for the next 4 s.
    Advance(4.25);
    EXPECT_NEAR(radius("/Cam1"), 5 + 4.41, 0.15);
    EXPECT_TRUE(Get<CameraRotateEffect>("/Cam1").stop);
    const float r = radius("/Cam1");
    Advance(4.0);
    EXPECT_NEAR(radius("/Cam1"), r, 0.1);
    EXPECT_NEAR(radius("/Cam2"), 5, 0.1);
    // The camera started at x = 0, so a sideways offset proves that it moved along the circle at
    // constant radius.
    EXPECT_GT(std::abs(Find("/Cam2").transform().position().x), 1.f);  // it did circle
}

TEST_F(GarageCameraTest, SetCarPosPutsAHiddenCarBackAtFloorHeight) {
    LoadJson(
        R"({"objects":[{"name":"Car","position":[4,7,-2],"components":[{"type":"SetCarPos"}]}]})");
    Step();
    // No frame runs between the hide, the show and the check, so the height must be reset within
    // these calls. Only y changes, from 7 to 1.3.
    Find("/Car").SetActive(false);
    Find("/Car").SetActive(true);
    const Vec3 p = Find("/Car").transform().position();
    EXPECT_EQ(p, Vec3(4, 1.3f, -2));
}

}  // namespace
}  // namespace skyshift
