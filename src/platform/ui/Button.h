#pragma once
// A pressable UI element. Scene data binds its clicks to operations by name:
//   {"type": "Button", "onClick": [{"op": "LevelController.LevelSelect", "arg": 3, "target":
//   "/Controller"}]}
// The target is optional (default: the first component of that type in the scene). Bindings are
// checked when the scene loads: an operation that does not exist is a load error.
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"

namespace sky {

struct ButtonBinding {
    static constexpr int kNoArg = INT_MIN;
    std::string op;
    Ref<Object> target;
    int arg = kNoArg;
    // Set when the binding named a target: once that target is destroyed the binding stops
    // with a log line rather than falling back to another component of the type.
    bool targeted = false;
    bool hasArg() const { return arg != kNoArg; }
    void fields(FieldVisitor& v) {
        v.field("op", op);
        v.field("target", target);
        v.field("arg", arg);
        v.state("targeted", targeted);
    }
};

class Button : public Component {
    SKY_COMPONENT(Button)
public:
    bool interactable = true;
    std::vector<ButtonBinding> onClick;

    void fields(FieldVisitor& v) override {
        v.field("interactable", interactable);
        v.field("onClick", onClick);
    }
    // Code can listen too.
    void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners_.clear(); }
    bool IsBoundTo(std::string_view op, int arg = ButtonBinding::kNoArg) const;
    // Usable now: active, enabled, interactable, and not in a non-interactable group.
    bool IsUsable() const;
    // Runs every binding and listener (what a click does).
    void Click();
    void OnPointerClick(const PointerEvent&) override;
    void Awake() override;
    // Why a binding cannot run, or empty when it can (the load check).
    static std::string CheckBinding(const ButtonBinding& b, Runtime& rt);

private:
    std::vector<std::function<void()>> listeners_;
};

// Makes its button look unavailable while an object is active (a closed car's lock), without
// changing what a click does. A button that cannot be used looks unavailable anyway.
class UnavailableLook : public Component {
    SKY_COMPONENT(UnavailableLook)
public:
    Ref<Object> whileActive;
    void fields(FieldVisitor& v) override { v.field("whileActive", whileActive); }
};

}  // namespace sky
