/*
 * Turns raw input into one steady snapshot per frame. Setters change only pending values;
 * BeginFrame copies them into the frame's state and works out presses and releases by comparing
 * with the previous frame. The static readers look that state up through the current Runtime,
 * while on-screen widgets write to their own runtime's pending values. Cursor settings skip the
 * latch and change at once.
 */
#include "platform/input/Input.h"

#include "platform/core/Registry.h"
#include "platform/input/TouchControls.h"
#include "platform/ui/UISystem.h"

namespace sky {

SKY_REGISTER_COMPONENT(TouchButton);
SKY_REGISTER_COMPONENT(VirtualJoystick);

InputState& InputState::Of(Runtime& rt) {
    // Asked before global() below, so that the state is added as a system only by the call that
    // found none.
    bool fresh = rt.service<InputState>() == nullptr;
    InputState& s = rt.global<InputState>();
    if (fresh) rt.AddSystem(&s);
    return s;
}

// A name set and cleared again before the next BeginFrame leaves no trace; PressButton is the call
// for so short a tap.
void InputState::SetButton(const std::string& name, bool held) {
    if (held)
        pendingHeld_.insert(name);
    else
        pendingHeld_.erase(name);
}

void InputState::PressButton(const std::string& name) {
    oneFrame_.insert(name);
}

void InputState::SetPointer(Vec2 screen, bool primary) {
    pendingPointer_ = screen;
    pendingPrimary_ = primary;
}

void InputState::SetTouch(bool active, Vec2 screen) {
    pendingTouch_ = active;
    pendingTouchPos_ = screen;
}

void InputState::BeginFrame() {
    // Pending axes are copied, not cleared, so an axis keeps its value until someone sets it
    // again.
    axes_ = pendingAxes_;
    prevHeld_ = held_;
    held_ = pendingHeld_;
    // After PressButton("Jump"), this frame has Held and Down, and the next has Up, since the name
    // is gone from held_ by then. Pressed in two frames running, it gives Down twice with no Up
    // between.
    for (auto& n : oneFrame_) held_.insert(n);
    down_.clear();
    up_.clear();
    for (auto& n : held_)
        if (!prevHeld_.count(n)) down_.insert(n);
    // A one-frame press is a press even when the same name was pressed last frame too.
    for (auto& n : oneFrame_)
        if (!pendingHeld_.count(n)) down_.insert(n);
    for (auto& n : prevHeld_)
        if (!held_.count(n)) up_.insert(n);
    oneFrame_.clear();
    pointer_ = pendingPointer_;
    // Compared before prevPrimary_ is overwritten below, or a press would never show.
    primaryDown_ = pendingPrimary_ && !prevPrimary_;
    primaryHeld_ = pendingPrimary_;
    prevPrimary_ = pendingPrimary_;
    const bool wasTouch = touchActive_;
    touchActive_ = pendingTouch_;
    if (touchActive_) {
        // The delta needs the old position, so it is taken before position is updated: from (100,
        // 200) to (110, 200) gives (10, 0) and Moved. When the touch lifts, touch_ keeps its last
        // values and only touchCount() drops to 0; no Ended phase is set here.
        touch_.deltaPosition = wasTouch ? pendingTouchPos_ - touch_.position : Vec2(0, 0);
        touch_.phase = wasTouch
                           ? (touch_.deltaPosition == Vec2(0, 0) ? Touch::Stationary : Touch::Moved)
                           : Touch::Began;
        touch_.position = pendingTouchPos_;
    }
}

// An axis nobody has set reads as 0.
float InputState::Axis(std::string_view n) const {
    auto it = axes_.find(n);
    return it == axes_.end() ? 0.f : it->second;
}
bool InputState::Held(std::string_view n) const {
    return held_.find(n) != held_.end();
}
bool InputState::Down(std::string_view n) const {
    return down_.find(n) != down_.end();
}
bool InputState::Up(std::string_view n) const {
    return up_.find(n) != up_.end();
}

static InputState& Cur() {
    return InputState::Of(Runtime::Current());
}

float Input::GetAxis(std::string_view n) {
    return Cur().Axis(n);
}
bool Input::GetButton(std::string_view n) {
    return Cur().Held(n);
}
bool Input::GetButtonDown(std::string_view n) {
    return Cur().Down(n);
}
bool Input::GetButtonUp(std::string_view n) {
    return Cur().Up(n);
}
bool Input::GetMouseButtonDown(int b) {
    return b == 0 && Cur().primaryDown();
}
bool Input::GetMouseButton(int b) {
    return b == 0 && Cur().primaryHeld();
}
Vec2 Input::mousePosition() {
    return Cur().pointer();
}
int Input::touchCount() {
    return Cur().touchCount();
}
Touch Input::GetTouch(int index) {
    // The count is checked too, because touch_ still holds the old touch after the finger lifts.
    if (index != 0 || Cur().touchCount() == 0)
        throw MissingReference("touch " + std::to_string(index));
    return Cur().touch();
}

void Cursor::SetLockState(CursorLockMode m) {
    Cur().lockState = m;
}
CursorLockMode Cursor::lockState() {
    return Cur().lockState;
}
void Cursor::SetVisible(bool v) {
    Cur().cursorVisible = v;
}
bool Cursor::visible() {
    return Cur().cursorVisible;
}

// --- on-screen controls ------------------------------------------------------------------

// Widgets and the platform feed the same latched state, so a name works whichever gave it.
float TouchControls::GetAxis(std::string_view n) {
    return Input::GetAxis(n);
}
bool TouchControls::GetButton(std::string_view n) {
    return Input::GetButton(n);
}
bool TouchControls::GetButtonDown(std::string_view n) {
    return Input::GetButtonDown(n);
}
bool TouchControls::GetButtonUp(std::string_view n) {
    return Input::GetButtonUp(n);
}

// A widget's press goes through the frame's latch like any other button, so "pressed this frame"
// holds.
void TouchButton::OnPointerDown(const PointerEvent&) {
    // Press and release are paired through held_, so an up event without a down does not clear a
    // name that another source holds.
    if (held_) return;
    held_ = true;
    InputState::Of(runtime()).SetButton(buttonName, true);
}
void TouchButton::OnPointerUp(const PointerEvent&) {
    if (!held_) return;
    held_ = false;
    InputState::Of(runtime()).SetButton(buttonName, false);
}
// Lets go of a button disabled while pressed, which would otherwise stay held.
void TouchButton::OnDisable() {
    OnPointerUp({});
}

void VirtualJoystick::OnPointerDown(const PointerEvent&) {
    value_ = {0, 0};
    Publish();
}
void VirtualJoystick::OnDrag(const PointerEvent& e) {
    // Scales the drag to a 1080-high screen: at height 2160, 100 pixels count as 50, which with
    // radius 100 moves the stick by 0.5. The max calls prevent division by zero.
    const float k = 1080.f / std::max(1.f, UISystem::Of(runtime()).screenSize.y);
    value_ += Vec2(e.delta.x, -e.delta.y) * k / std::max(1.f, radius);
    // The clamped value is what later drags add to, so pulling back from the edge responds at
    // once.
    if (glm::length(value_) > 1) value_ = glm::normalize(value_);
    Publish();
}
void VirtualJoystick::OnPointerUp(const PointerEvent&) {
    value_ = {0, 0};
    Publish();
}
// Publishes zeros, since the axes would otherwise keep their last tilt.
void VirtualJoystick::OnDisable() {
    OnPointerUp({});
}
void VirtualJoystick::Publish() {
    InputState::Of(runtime()).SetAxis(horizontalAxis, value_.x);
    InputState::Of(runtime()).SetAxis(verticalAxis, value_.y);
}

}  // namespace sky
