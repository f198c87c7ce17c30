#pragma once
// The window's input, as the console commands that give it: keys, mouse, fingers and gamepads
// go to the game through `Console::Queue`, exactly as a script's lines would, so a recording of
// them replays in `skyshift sim`. Default bindings and how to change them: docs/controls.md.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/console/Console.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/RectTransform.h"

namespace skyshift::window {

// A number for a command: at most three decimals, no trailing zeros. The game gets the value the
// text says, so a replay of the text gives the same.
std::string Num(double v);

// The flight assist: the stick ("Mouse X", "Mouse Y") that takes the flying form toward a climb
// of `climb` x 30 degrees (-1..1, negative a dive) and a bank of `bank` x 30 degrees (positive
// right wing down), from where its controls now take the nose. Steps of 0.05.
sky::Vec2 FlightAssistStick(const sky::Object& aircraft, float climb, float bank);
// The turn control ("Horizontal") that holds a turn of `turn` x 60 degrees a second (-1..1).
// Steps of 0.01.
float FlightAssistTurn(const sky::Object& aircraft, float turn);
// The aim assist, while the flight assist flies and a weapon was fired in the last 0.6 s with no
// key steering: the climb (y, as for FlightAssistStick) and turn (x, as for FlightAssistTurn)
// that bring a nose at `from` pointing along `nose` onto `aimAt`, when that is within 15 degrees
// of the nose and 350 m; zero when it is not.
sky::Vec2 AimAssist(const sky::Vec3& from, const sky::Vec3& nose, const sky::Vec3& aimAt);

class Controls {
public:
    struct Options {
        bool invertPitch = false;
        bool pauseOnFocusLoss = true;
        // Keys and sticks fly the flying form by attitude: held up it climbs at a steady angle,
        // held sideways it banks and turns, let go it levels out (the mouse flies it raw).
        bool flightAssist = true;
        // Stick values within this of the centre count as centred; the rest are multiplied by
        // the sensitivity.
        float deadZone = 0.15f;
        float sensitivity = 1.f;
        // Held controls (cruise, fire) are switched on by one press and off by the next.
        bool holdToToggle = false;
    };
    // `rawSettings`: the settings file's text, for its "bindings" (a bad entry is logged and
    // skipped).
    Controls(console::Console& con, const std::string& rawSettings, Options options);
    ~Controls();
    // New settings (the options screen changed them): bindings and options as given.
    void Reload(const std::string& rawSettings, Options options);

    // Before the frame's events: the drawable size (pixels) and the window's size (points).
    void BeginFrame(int drawableWidth, int drawableHeight, int windowWidth, int windowHeight);
    // One event. `mouseForGame`: false while the inspector has the mouse.
    void Handle(const SDL_Event& e, bool mouseForGame);
    // After the events: the held keys, sticks and the pointer, as controls. `keysForGame`: false
    // while the inspector has the keyboard.
    void EndFrame(bool keysForGame);
    bool inspectorToggled() { return std::exchange(toggled_, false); }
    // F12: a screenshot of this frame was asked for.
    bool screenshotAsked() { return std::exchange(shot_, false); }

    // Menu navigation: the arrow keys and the pad's D-pad move a focus among the buttons a
    // player could click on the screen; Return (or the pad's A) clicks the focused one. While
    // the on-screen driving controls are up, the arrows steer instead and there is no focus.
    // The focused button's rectangle in screen pixels, for drawing its highlight.
    std::optional<sky::Rect> focusRect() const;
    // The mouse in drawable pixels, once it has moved over the window.
    const sky::Vec2* mouse() const { return mouseSeen_ ? &mouse_ : nullptr; }

private:
    struct KeyBinding {
        std::string control;
        float value;  // axis contribution; 0 = a button
    };
    void ReadBindings(const std::string& rawSettings);
    void Send(std::string name, std::vector<std::string> args);
    void PressFirst(const std::vector<std::string>& ops);
    bool TryPress(const std::vector<std::string>& ops);  // false: no button for any of them
    void Axis(const std::string& name, float value);
    void Button(const std::string& name, bool held);
    void Navigate(sky::Vec2 direction);  // screen directions: y grows downward
    bool ClickFocus();                   // false with no focus
    void Confirm();                      // Return: the focus, else the key's operations
    void Back();                         // Escape's operations
    bool PlayControlsUp() const;
    // Which binding of the options screen waits for its new input: "key", "pad" or "".
    std::string Listening() const;

    console::Console& con_;
    Options options_;
    std::map<std::string, std::vector<KeyBinding>> keys_;     // by SDL key name
    std::map<std::string, std::vector<std::string>> opKeys_;  // key name: operations to press
    // Pad button: the button controls it feeds (from the settings' "gamepad.buttons").
    std::map<SDL_GameControllerButton, std::vector<std::string>> padButtons_;
    // Pad buttons that press a screen button in play, by its operation ("gamepad.operations").
    std::map<SDL_GameControllerButton, std::vector<std::string>> padOps_;
    // Hold-to-toggle: held controls switched on, and whether their input was down last frame.
    std::map<std::string, bool> toggledOn_, toggleWasDown_;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    // Sent state: a command goes out only when it changes.
    std::map<std::string, std::string> axes_;
    std::map<std::string, bool> buttons_;
    std::vector<std::string> mouseSent_{"0", "0", "up"};
    int screenW_ = 0, screenH_ = 0;
    // This frame.
    float sx_ = 1, sy_ = 1;
    sky::Vec2 mouse_{0, 0}, mouseDelta_{0, 0};
    bool leftDown_ = false, rightDown_ = false, toggled_ = false, mouseSeen_ = false, shot_ = false;
    bool mouseStateSent_ = false;
    sky::Ref<sky::Object> focus_;
    // Keys pressed since the last frame (a press let go within it still reaches the game).
    std::vector<SDL_Scancode> tapped_;
    // The keys' steering on the road, eased (see EaseSteer), and when it was last eased.
    float keySteer_ = 0;
    std::uint64_t steerTicks_ = 0;
    // When a fire button was last down (the aim assist works for a moment after each shot).
    std::uint64_t fireTicks_ = 0;
    // A key's operations that found no button yet, and until when (the game's unscaled seconds)
    // they are pressed once one comes.
    static constexpr double kPressWait = 1.5;
    std::vector<std::string> pending_;
    double pendingUntil_ = 0;
};

// The keys' steering on the road eases toward what they hold: full lock after a third of a
// second held, so that a tap turns the car a little; let go (or turn the other way) and it comes
// back twice as fast. The pad's stick is its own and goes straight through.
float EaseSteer(float now, float held, float dt);

}  // namespace skyshift::window
