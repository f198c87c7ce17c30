// The window's gamepad path with SDL's virtual controller: plugged in during play, its sticks,
// trigger and buttons reach the game as the on-screen controls' names (through the console's
// input commands, as everything the window feeds), and unplugging it lets go of them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "app/GameGlue.h"
#include "app/GameHost.h"
#include "app/console/Console.h"
#include "app/window/Controls.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/UISystem.h"
#include "progress/Manager.h"

namespace skyshift::window {
namespace {

class GamepadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    void TearDown() override {
        controls_.reset();
        con_.reset();
        game_.reset();
        SDL_Quit();
    }
    // The game from `scene` (the first scene: empty), with the store holding `store`.
    void Start(const std::string& scene = "", std::vector<sky::PreferenceStore::Entry> store = {},
               Controls::Options options = {}) {
        HostOptions o;
        o.clock = "2026-06-01T12:00:00";
        o.startScene = scene;
        o.preload = std::move(store);
        o.userSettings =
            (std::filesystem::temp_directory_path() / "skyshift-no-settings.json").string();
        game_ = std::make_unique<GameHost>();
        std::string err;
        ASSERT_TRUE(game_->Init(o, &err)) << err;
        con_ = std::make_unique<console::Console>(*game_, events_, 60);
        AttachGame(*con_, *game_);
        controls_ = std::make_unique<Controls>(*con_, sky::Settings::Of(game_->rt()).raw, options);
    }
    // One window frame: SDL's events to the controls, then the game's frame.
    void Frame() {
        controls_->BeginFrame(1280, 720, 1280, 720);
        SDL_GameControllerUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) controls_->Handle(e, true);
        controls_->EndFrame(true);
        con_->Frame();
    }
    sky::InputState& input() { return sky::InputState::Of(game_->rt()); }

    std::unique_ptr<GameHost> game_;
    std::ostringstream events_;
    std::unique_ptr<console::Console> con_;
    std::unique_ptr<Controls> controls_;
};

TEST_F(GamepadTest, APadPluggedInDuringPlayDrivesTheControlsAndLetsGoWhenUnplugged) {
    Start();
    Frame();
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);   // full right
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32767);  // full forward
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_Y, 1);
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(input().Axis("Horizontal"), 1.f);
    EXPECT_FLOAT_EQ(input().Axis("Vertical"), 1.f);
    EXPECT_FLOAT_EQ(input().Axis("Mouse X"), 1.f);
    EXPECT_FLOAT_EQ(input().Axis("Mouse Y"), 1.f);
    EXPECT_TRUE(input().Held("Forward"));
    EXPECT_TRUE(input().Held("Fire1"));
    EXPECT_TRUE(input().Held("C"));
    EXPECT_FALSE(input().Held("Fire2"));
    EXPECT_NE(events_.str().find("gamepad: Virtual Controller connected"), std::string::npos)
        << events_.str();

    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -16384);  // half left
    Frame();
    Frame();
    EXPECT_NEAR(input().Axis("Horizontal"), -0.5f, 1e-3f);

    SDL_JoystickClose(pad);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(input().Axis("Horizontal"), 0.f);
    EXPECT_FLOAT_EQ(input().Axis("Mouse Y"), 0.f);
    EXPECT_FALSE(input().Held("Forward"));
    EXPECT_FALSE(input().Held("Fire1"));
    EXPECT_NE(events_.str().find("gamepad: disconnected"), std::string::npos);
}

TEST_F(GamepadTest, InvertPitchTurnsTheStickAround) {
    Start("", {}, {.invertPitch = true});
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY, -32767);  // pushed forward
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX,
                               3000);  // resting a little off centre
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(input().Axis("Mouse Y"), -1.f);
    EXPECT_FLOAT_EQ(input().Axis("Mouse X"), 0.f) << "inside the dead zone";
    EXPECT_FLOAT_EQ(input().Axis("Vertical"), 0.f) << "the right stick only steers";
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
}

// The flying form from the pad's left stick (as from W and S): held up, it takes off from the
// road and climbs at a steady angle instead of looping; let go, it levels out.
TEST_F(GamepadTest, TheAssistClimbsSteadilyWhileTheStickIsUpAndLevelsOutAfter) {
    Start("GamePlay");
    for (int i = 0; i < 60; ++i) Frame();
    con_->Run(console::Command{"tap", {"PT07GamePlay.StartLevel"}});
    for (int i = 0; i < 30; ++i) Frame();
    con_->Run(console::Command{"tap", {"PT07GamePlay.ChangeMode"}});
    Frame();
    sky::Object* fly = game_->rt().activeScene().FindPath("/FlyBike");
    ASSERT_NE(fly, nullptr);
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32767);        // held up
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);  // "Forward"
    auto nose = [&] {
        return glm::degrees(std::asin(std::clamp(fly->transform().forward().y, -1.f, 1.f)));
    };
    const float start = fly->transform().position().y;
    for (int i = 0; i < 120; ++i) Frame();  // two seconds to settle into the climb
    float last = fly->transform().position().y;
    for (int second = 0; second < 4; ++second) {
        for (int i = 0; i < 60; ++i) {
            Frame();
            EXPECT_GT(fly->transform().forward().z, 0.5f) << "it looped (second " << second << ")";
        }
        const float y = fly->transform().position().y;
        EXPECT_GT(y - last, 8.f) << "second " << second;
        EXPECT_NEAR(nose(), 30.f, 8.f) << "second " << second;
        last = y;
    }
    EXPECT_GT(last - start, 50.f);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    for (int i = 0; i < 180; ++i) Frame();
    EXPECT_NEAR(nose(), 0.f, 6.f) << "levelled out";
    // Held right: a steady turn of about 60 degrees a second, not a spin.
    auto heading = [&] {
        const sky::Vec3 f = fly->transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    };
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    for (int i = 0; i < 60; ++i) Frame();
    float turned = 0, was = heading();
    for (int i = 0; i < 120; ++i) {
        Frame();
        const float d = std::remainder(heading() - was, 360.f);
        EXPECT_LT(std::abs(d), 5.f) << "spinning";
        turned += d;
        was = heading();
    }
    EXPECT_NEAR(turned, 120.f, 45.f) << "two seconds of a steady right turn";
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
}

// Menus without a mouse: arrows move the focus among the buttons a player could click, Return
// clicks the focused one; with the driving controls up the arrows steer and nothing is focused.
class MenuKeysTest : public GamepadTest {
protected:
    void Open(const char* scene, std::vector<sky::PreferenceStore::Entry> store = {}) {
        Start(scene, std::move(store));
        for (int i = 0; i < 30; ++i) Frame();
    }
    void Key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        SDL_PushEvent(&e);
        Frame();
    }
    std::string FocusedName() {
        const auto r = controls_->focusRect();
        if (!r) return "";
        sky::Object* hit = sky::UISystem::Of(game_->rt()).HitTest(r->center());
        while (hit && !hit->GetComponent<sky::Button>()) hit = hit->parent();
        return hit ? hit->name() : "?";
    }
    std::string Inspect(const std::string& path) {
        events_.str("");
        con_->Run(console::Command{"inspect", {path}});
        return events_.str();
    }
};

TEST_F(MenuKeysTest, ArrowsWalkTheLevelsAndReturnPlaysTheFocusedOne) {
    using Entry = sky::PreferenceStore::Entry;
    Open("LevelSelection", {Entry{"LevelLock", sky::PreferenceStore::Type::Int, 3, 0, {}}});
    EXPECT_EQ(FocusedName(), "");
    Key(SDLK_RIGHT);  // shows the focus: the first level
    EXPECT_EQ(FocusedName(), "Level1");
    for (int i = 0; i < 4; ++i) Key(SDLK_RIGHT);
    EXPECT_EQ(FocusedName(), "Level5")
        << "locked levels can be focused, as clicked: they do nothing";
    Key(SDLK_DOWN);  // the spin button below on the right
    EXPECT_EQ(FocusedName(), "SpinButton");
    Key(SDLK_UP);
    EXPECT_EQ(FocusedName(), "Level5") << "back up to the nearest level";
    Key(SDLK_LEFT);
    Key(SDLK_LEFT);
    EXPECT_EQ(FocusedName(), "Level3");
    Key(SDLK_RETURN);
    EXPECT_EQ(game_->store().GetInt("CurrentLevel"), 3);
}

TEST_F(MenuKeysTest, TheBriefingAndEndPanelsTakeTheFocusAndTheDrivingControlsTakeTheArrows) {
    Open("GamePlay");
    Key(SDLK_RIGHT);  // during the briefing the controls are down: the focus shows on Start
    EXPECT_EQ(FocusedName(), "Start");
    Key(SDLK_RETURN);
    Frame();
    EXPECT_NE(Inspect("PT07GamePlay.levelStarted").find("\"value\":true"), std::string::npos)
        << events_.str();
    Key(SDLK_RIGHT);
    Key(SDLK_DOWN);
    EXPECT_EQ(FocusedName(), "") << "the arrows are the car's now";
    // Destroyed: the failed panel's buttons take the focus again.
    con_->Run(console::Command{"hurt", {"999999"}});
    for (int i = 0; i < 240; ++i) Frame();
    Key(SDLK_RIGHT);
    EXPECT_EQ(FocusedName(), "Replay");
    Key(SDLK_RIGHT);
    EXPECT_EQ(FocusedName(), "Menu");
}

// In play the pad's X switches the form, as Tab does, through the switch button; a button
// rebound in "gamepad.operations" does it instead, and X then no longer does.
TEST_F(MenuKeysTest, APadButtonSwitchesTheFormInPlayAndCanBeRebound) {
    Open("GamePlay");
    Key(SDLK_RETURN);  // the briefing's Start
    for (int i = 0; i < 60; ++i) Frame();
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    Frame();
    auto press = [&](SDL_GameControllerButton b) {
        SDL_JoystickSetVirtualButton(pad, b, 1);
        Frame();
        SDL_JoystickSetVirtualButton(pad, b, 0);
        for (int i = 0; i < 30; ++i) Frame();
    };
    Manager& m = Manager::Instance();
    ASSERT_FALSE(m.isFly);
    press(SDL_CONTROLLER_BUTTON_X);
    EXPECT_TRUE(m.isFly) << events_.str();
    press(SDL_CONTROLLER_BUTTON_X);
    EXPECT_FALSE(m.isFly);
    sky::Settings& s = sky::Settings::Of(game_->rt());
    s.ChangeList("gamepad.operations.x", {});
    s.ChangeList("gamepad.operations.rightshoulder", {"PT07GamePlay.ChangeMode"});
    controls_->Reload(s.raw, Controls::Options{});
    press(SDL_CONTROLLER_BUTTON_X);
    EXPECT_FALSE(m.isFly);
    press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    EXPECT_TRUE(m.isFly);
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
}

TEST_F(MenuKeysTest, AKeyPressedAndLetGoWithinOneFrameStillFires) {
    Open("GamePlay");
    Key(SDLK_RETURN);  // the briefing's Start
    for (int i = 0; i < 60; ++i) Frame();
    auto shots = [&] {
        const std::string v = Inspect("/Vehicles/Car1/Gun.Launcher.shots");
        const auto at = v.find("\"value\":");
        return at == std::string::npos ? -1 : std::atoi(v.c_str() + at + 8);
    };
    ASSERT_EQ(shots(), 0) << events_.str();
    // A quick tap: both events arrive before the frame reads the keyboard, which shows the key
    // up again by then.
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = SDLK_SPACE;
        e.key.keysym.scancode = SDL_SCANCODE_SPACE;
        SDL_PushEvent(&e);
    }
    Frame();
    Frame();
    EXPECT_EQ(shots(), 1) << "the tapped Space fired once";
}

TEST(AimAssist, DrawsTheNoseOntoATargetNearItAndLeavesTheRestAlone) {
    // From the origin, nose along +z (x is right, y up): where the target is, and the turn
    // (x) and climb (y) the assist asks for.
    struct Case {
        const char* what;
        sky::Vec3 target;
        float turn, climb;
    };
    auto at = [](float rightDeg, float upDeg, float dist) {
        const float r = glm::radians(rightDeg), u = glm::radians(upDeg);
        return sky::Vec3(std::sin(r) * std::cos(u), std::sin(u), std::cos(r) * std::cos(u)) * dist;
    };
    const Case cases[] = {
        {"dead ahead", at(0, 0, 200), 0, 0},
        {"6 degrees right", at(6, 0, 200), 0.4f, 0},
        {"6 degrees left", at(-6, 0, 200), -0.4f, 0},
        {"9 degrees up", at(0, 9, 200), 0, 0.3f},
        {"10 down and 5 right", at(5, -10, 150), 0.33f, -0.33f},
        {"20 degrees off: not drawn", at(20, 0, 200), 0, 0},
        {"too far: not drawn", at(3, 0, 400), 0, 0},
        {"behind: not drawn", at(180, 0, 100), 0, 0},
    };
    for (const Case& c : cases) {
        const sky::Vec2 in = AimAssist(sky::Vec3(0), sky::Vec3(0, 0, 1), c.target);
        EXPECT_NEAR(in.x, c.turn, 0.02f) << c.what;
        EXPECT_NEAR(in.y, c.climb, 0.02f) << c.what;
    }
}

TEST(KeySteering, EasesInOnTheRoadAndComesBackTwiceAsFast) {
    // Held keys at 60 frames a second: (held, seconds) in turn, and where the wheel is after.
    struct Step {
        float held, seconds, expect;
    };
    const Step steps[] = {
        {1, 0.1f, 0.3f},    // a tap turns a little
        {1, 0.3f, 1.f},     // held, full lock after a third of a second
        {0, 0.1f, 0.4f},    // let go: back at twice the pace
        {0, 0.2f, 0.f},     // and it stays straight
        {-1, 0.1f, -0.3f},  // the other way from straight
        {1, 0.05f, 0.f},    // turning back passes the centre at the faster pace
        {1, 0.1f, 0.3f},    // and eases in again from there
    };
    float now = 0;
    for (const Step& s : steps) {
        for (int f = 0; f < static_cast<int>(std::lround(s.seconds * 60)); ++f)
            now = EaseSteer(now, s.held, 1.f / 60);
        EXPECT_NEAR(now, s.expect, 0.02f) << "held " << s.held << " for " << s.seconds;
    }
}

// A desktop window: the sticks and fire buttons for fingers are away from the first frame,
// before any key or mouse move (they used to show until the first input); a finger brings them,
// the mouse puts them away again.
TEST_F(MenuKeysTest, TouchControlsWaitForAFinger) {
    Start("GamePlay");
    sky::UISystem& ui = sky::UISystem::Of(game_->rt());
    auto steerShown = [&] {
        sky::Object* steer = game_->rt().activeScene().FindPath("/HUDCanvas/BikeControls/Steer");
        const auto order = ui.DrawOrder();
        return steer && std::find(order.begin(), order.end(), steer) != order.end();
    };
    Frame();
    EXPECT_FALSE(ui.touchInUse);
    con_->Run(console::Command{"tap", {"PT07GamePlay.StartLevel"}});
    for (int i = 0; i < 60; ++i) Frame();
    ASSERT_TRUE(game_->rt().activeScene().FindPath("/HUDCanvas/BikeControls")->activeInHierarchy());
    EXPECT_FALSE(steerShown()) << "the touch stick shows before any touch";
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.x = 0.2f;
    e.tfinger.y = 0.8f;
    SDL_PushEvent(&e);
    Frame();
    Frame();
    EXPECT_TRUE(steerShown()) << "a finger brings the touch controls";
    e = SDL_Event{};
    e.type = SDL_FINGERUP;
    SDL_PushEvent(&e);
    Frame();
    e = SDL_Event{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 400;
    e.motion.y = 300;
    e.motion.xrel = 5;
    SDL_PushEvent(&e);
    Frame();
    Frame();
    EXPECT_FALSE(steerShown()) << "the mouse puts them away";
}

// A key whose button is on its way is pressed when it comes: Tab with the Escape that resumes
// (one batch of events) finds the switch-form button hidden while the pause panel shrinks, and
// switches once it is back. A press waits only a moment: Tab while paused does nothing later.
TEST_F(MenuKeysTest, TabRightAfterAResumeSwitchesOnceTheButtonIsBack) {
    Start("GamePlay");
    const Manager& m = Manager::Instance();
    for (int i = 0; i < 30; ++i) Frame();
    con_->Run(console::Command{"tap", {"PT07GamePlay.StartLevel"}});
    for (int i = 0; i < 60; ++i) Frame();
    auto push = [](SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        SDL_PushEvent(&e);
    };
    auto pauseAndResume = [&](bool tabWhilePaused) {
        Key(SDLK_ESCAPE);
        for (int i = 0; i < 90; ++i) Frame();
        ASSERT_TRUE(m.pause);
        if (tabWhilePaused) Key(SDLK_TAB);
        for (int i = 0; i < 120; ++i) Frame();
        push(SDLK_ESCAPE);
    };
    pauseAndResume(true);
    Frame();
    for (int i = 0; i < 150; ++i) Frame();
    EXPECT_FALSE(m.pause);
    EXPECT_FALSE(m.isFly) << "a Tab pressed while paused switched 2 s later";

    pauseAndResume(false);
    push(SDLK_TAB);
    Frame();
    EXPECT_FALSE(m.pause);
    for (int i = 0; i < 90 && !m.isFly; ++i) Frame();
    EXPECT_TRUE(m.isFly) << "the Tab pressed with the resume was lost";
}

}  // namespace
}  // namespace skyshift::window
