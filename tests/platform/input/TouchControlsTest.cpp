/*
 * Runs the input layer through a headless runtime: state is fed to InputState, a frame is stepped,
 * and the result is read back through TouchControls, Input and Cursor. A small component logs one
 * button's state once per frame, so a test can compare a whole run of frames with a list of
 * strings. Fed values show up after the next Step, so the order is feed, step, then check. The
 * last test replaces the direct feeding with canvas widgets driven by pointer events.
 */
#include <gtest/gtest.h>

#include "platform/core/Registry.h"
#include "platform/input/TouchControls.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UISystem.h"
#include "support/Fixture.h"

namespace sky {
namespace {

// What the game sees of a control, frame by frame.
class ControlReader : public Component {
    SKY_COMPONENT(ControlReader)
public:
    std::vector<std::string> seen;
    void Update() override {
        // One entry per frame: "down held" on the frame of the press, "held" while it lasts, "-
        // up" on the frame of the release and "-" when idle.
        seen.push_back(std::string(TouchControls::GetButtonDown("Fire1") ? "down " : "") +
                       (TouchControls::GetButton("Fire1") ? "held" : "-") +
                       (TouchControls::GetButtonUp("Fire1") ? " up" : ""));
    }
};
SKY_REGISTER_COMPONENT(ControlReader);

class TouchControlsTest : public testing::Headless {
protected:
    void SetUp() override {
        reader = &Create("Reader").AddComponent<ControlReader>();
        Step();
        // The frame run above has already logged an entry; dropping it lets the expected lists
        // start with the test's own input.
        reader->seen.clear();
    }
    InputState& input() { return InputState::Of(rt()); }
    ControlReader* reader = nullptr;
};

TEST_F(TouchControlsTest, APressIsDownForExactlyOneFrameAndHeldUntilReleased) {
    input().SetButton("Fire1", true);
    Step(3);
    input().SetButton("Fire1", false);
    Step(2);
    EXPECT_EQ(reader->seen, (std::vector<std::string>{"down held", "held", "held", "- up", "-"}));
}

TEST_F(TouchControlsTest, OneFramePressesCountEachTime) {
    input().PressButton("Fire1");
    Step();
    input().PressButton("Fire1");  // again at once: a second press, not a hold
    Step(2);
    EXPECT_EQ(reader->seen, (std::vector<std::string>{"down held", "down held", "- up"}));
}

TEST_F(TouchControlsTest, FedStateTakesEffectAtTheNextFrameOnly) {
    input().SetAxis("Horizontal", 0.5f);
    EXPECT_EQ(TouchControls::GetAxis("Horizontal"), 0.f);
    Step();
    EXPECT_EQ(TouchControls::GetAxis("Horizontal"), 0.5f);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.5f);  // one state behind both
    EXPECT_EQ(TouchControls::GetAxis("Unknown"), 0.f);
}

TEST_F(TouchControlsTest, PointerAndTouchState) {
    input().SetPointer({100, 200}, true);
    input().SetTouch(true, {100, 200});
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(100, 200));
    EXPECT_EQ(Input::GetTouch(0).phase, Touch::Began);
    input().SetTouch(true, {110, 200});
    Step();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));  // held, not pressed again
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(10, 0));
    EXPECT_EQ(Input::GetTouch(0).phase, Touch::Moved);
    // A pointer that is not a touch: reading touch 0 is a missing reference.
    input().SetTouch(false, {});
    // The pointer was never released, so a touchCount of 0 here shows that touches are counted
    // apart from the mouse button.
    Step();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_THROW(Input::GetTouch(0), MissingReference);
    // Unlike fed input, the cursor state is read back with no Step in between.
    Cursor::SetLockState(CursorLockMode::Locked);
    Cursor::SetVisible(false);
    EXPECT_EQ(Cursor::lockState(), CursorLockMode::Locked);
    EXPECT_FALSE(Cursor::visible());
}

TEST_F(TouchControlsTest, OnScreenWidgetsFeedTheControlsByName) {
    LoadJson(R"({"objects":[
      {"name":"Reader","components":[{"type":"ControlReader"}]},
      {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
        {"name":"Fire","position":[600,0,0],"components":[{"type":"RectTransform","size":[200,200]},{"type":"Image"},
                                           {"type":"TouchButton","buttonName":"Fire1"}]},
        {"name":"Stick","position":[-600,0,0],"components":[{"type":"RectTransform","size":[300,300]},{"type":"Image"},
                                           {"type":"VirtualJoystick","radius":100}]}]}]})");
    auto& ui = UISystem::Of(rt());
    auto& r = Get<ControlReader>("/Reader");
    Step();
    r.seen.clear();
    // The canvas centre is at (960, 540), so the button at x 600 is centred on screen x 1560 and
    // the stick at x -600 on 360.
    ui.PointerDown({1560, 540});  // on the fire button
    Step(2);
    ui.PointerUp({1560, 540});
    Step();
    EXPECT_EQ(r.seen, (std::vector<std::string>{"down held", "held", "- up"}));

    ui.PointerDown({360, 540}, 1);      // a second finger on the stick
    // The finger is 50 right and 50 up of the stick's centre; over the radius of 100 that gives
    // 0.5 on both axes. Screen y grows downward, so -50 reads as a positive Vertical.
    ui.Drag({410, 490}, {50, -50}, 1);  // right and up on the screen
    Step();
    EXPECT_NEAR(TouchControls::GetAxis("Horizontal"), 0.5f, 1e-4);
    EXPECT_NEAR(TouchControls::GetAxis("Vertical"), 0.5f, 1e-4);
    // The offset is now (250, -250), about 354 long. Cut to length 1 it keeps its direction, which
    // leaves 0.7071 on each axis.
    ui.Drag({610, 290}, {200, -200}, 1);  // far past the rim: held at length 1
    Step();
    EXPECT_NEAR(TouchControls::GetAxis("Horizontal"), 0.7071f, 1e-3);
    // Switching the widget off lets go of it.
    Find("/Canvas/Stick").SetActive(false);
    Step();
    EXPECT_EQ(TouchControls::GetAxis("Horizontal"), 0.f);
}

}  // namespace
}  // namespace sky
