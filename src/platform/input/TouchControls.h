#pragma once
// The on-screen controls by name: axes ("Horizontal", "Mouse X"...) and buttons ("Fire1"...).
// Values come from on-screen widgets (VirtualJoystick, TouchButton) and, for a name no widget
// has, from the platform input of the same name.
#include <string>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/input/Input.h"

namespace sky {

class TouchControls {
public:
    static float GetAxis(std::string_view name);
    static bool GetButton(std::string_view name);      // held
    static bool GetButtonDown(std::string_view name);  // pressed this frame
    static bool GetButtonUp(std::string_view name);
};

// A button on the screen: held while the pointer is down on it.
class TouchButton : public Component {
    SKY_COMPONENT(TouchButton)
public:
    std::string buttonName = "Fire1";
    void fields(FieldVisitor& v) override { v.field("buttonName", buttonName); }
    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnDisable() override;

private:
    bool held_ = false;
};

// A stick on the screen: dragging sets two axes in -1..1 (radius in reference pixels).
class VirtualJoystick : public Component {
    SKY_COMPONENT(VirtualJoystick)
public:
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    float radius = 120.f;
    void fields(FieldVisitor& v) override {
        v.field("horizontalAxis", horizontalAxis);
        v.field("verticalAxis", verticalAxis);
        v.field("radius", radius);
        v.state("value", value_);
    }
    void OnPointerDown(const PointerEvent&) override;
    void OnDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnDisable() override;
    Vec2 value() const { return value_; }

private:
    void Publish();
    Vec2 value_{0, 0};
};

}  // namespace sky
