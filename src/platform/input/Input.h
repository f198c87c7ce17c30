#pragma once
// Input for the frame. Front-ends (the window, the console, tests) write the raw state; the
// Runtime latches it at the start of every frame, so a press lasts exactly one frame.
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/core/Runtime.h"

namespace sky {

enum class CursorLockMode : int { None, Locked, Confined };

struct Touch {
    int fingerId = 0;
    Vec2 position{0, 0};
    Vec2 deltaPosition{0, 0};
    enum Phase : int { Began, Moved, Stationary, Ended } phase = Began;
};

// The latched state of one frame, plus what front-ends feed in.
class InputState : public System {
public:
    static InputState& Of(Runtime& rt);

    // --- fed by front-ends (take effect at the next frame's start)
    void SetAxis(const std::string& name, float value) { pendingAxes_[name] = value; }
    void SetButton(const std::string& name, bool held);  // a press when it goes down
    void PressButton(const std::string& name);           // down for exactly one frame
    void SetPointer(Vec2 screen, bool primaryDown);
    void SetTouch(bool active, Vec2 screen);

    // --- read by the game (this frame's values)
    float Axis(std::string_view name) const;
    bool Held(std::string_view name) const;
    bool Down(std::string_view name) const;  // pressed this frame
    bool Up(std::string_view name) const;    // released this frame
    Vec2 pointer() const { return pointer_; }
    bool primaryDown() const { return primaryDown_; }  // went down this frame
    bool primaryHeld() const { return primaryHeld_; }
    int touchCount() const { return touchActive_ ? 1 : 0; }
    Touch touch() const { return touch_; }

    CursorLockMode lockState = CursorLockMode::None;
    bool cursorVisible = true;

    void BeginFrame() override;

private:
    std::map<std::string, float, std::less<>> pendingAxes_, axes_;
    std::set<std::string, std::less<>> pendingHeld_, held_, prevHeld_, oneFrame_, down_, up_;
    Vec2 pendingPointer_{0, 0}, pointer_{0, 0};
    bool pendingPrimary_ = false, primaryHeld_ = false, primaryDown_ = false, prevPrimary_ = false;
    bool pendingTouch_ = false, touchActive_ = false;
    Vec2 pendingTouchPos_{0, 0};
    Touch touch_;
};

// The platform's own input (keyboard, mouse, touch screen), for the game's fallbacks.
class Input {
public:
    static float GetAxis(std::string_view name);
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    static bool GetMouseButtonDown(int button);  // 0 = primary
    static bool GetMouseButton(int button);
    static Vec2 mousePosition();
    static int touchCount();
    static Touch GetTouch(int index);
};

class Cursor {
public:
    static void SetLockState(CursorLockMode m);
    static CursorLockMode lockState();
    static void SetVisible(bool v);
    static bool visible();
};

}  // namespace sky
