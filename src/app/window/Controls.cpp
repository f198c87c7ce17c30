#include "app/window/Controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/ui/UISystem.h"

namespace skyshift::window {

using namespace sky;

std::string Num(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0" || s.empty()) s = "0";
    return s;
}

Controls::Controls(console::Console& con, const std::string& rawSettings, Options options)
    : con_(con), options_(options) {
    ReadBindings(rawSettings);
}

Controls::~Controls() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

// Bindings from the settings' "bindings" object: "Name+" / "Name-" list the keys of an axis'
// two directions, "Name" the keys of a button, "operations" keys that press a screen button
// by the operation it is bound to. A malformed entry is reported and skipped.
void Controls::ReadBindings(const std::string& rawSettings) {
    nlohmann::json all;
    try {
        all = nlohmann::json::parse(rawSettings);
    } catch (const std::exception&) {
        return;  // the settings loader has reported it
    }
    if (!all.contains("bindings") || !all["bindings"].is_object()) return;
    for (auto& [name, list] : all["bindings"].items()) {
        if (name == "comment") continue;
        if (name == "operations") {
            if (!list.is_object()) continue;
            for (auto& [key, ops] : list.items()) {
                if (!ops.is_array()) continue;
                for (auto& op : ops)
                    if (op.is_string()) opKeys_[key].push_back(op.get<std::string>());
            }
            continue;
        }
        if (!list.is_array()) {
            log::Warn("settings: bindings.{} should be a list of key names", name);
            continue;
        }
        std::string control = name;
        float value = 0;
        if (!control.empty() && (control.back() == '+' || control.back() == '-')) {
            value = control.back() == '+' ? 1.f : -1.f;
            control.pop_back();
        }
        for (auto& k : list) {
            if (!k.is_string() || SDL_GetScancodeFromName(k.get<std::string>().c_str()) == SDL_SCANCODE_UNKNOWN) {
                log::Warn("settings: bindings.{}: {} is not a key name", name, k.dump());
                continue;
            }
            keys_[k.get<std::string>()].push_back({control, value});
        }
    }
}

void Controls::Send(std::string name, std::vector<std::string> args) {
    con_.Queue(console::Command{std::move(name), std::move(args), 0, {}});
}

// The first of a key's operations that a shown, interactable button is bound to.
void Controls::PressFirst(const std::vector<std::string>& ops) {
    for (auto& op : ops)
        if (UISystem::Of(Runtime::Current()).FindButton(op)) {
            Send("tap", {op});
            return;
        }
}

void Controls::Axis(const std::string& name, float value) {
    const std::string v = Num(value);
    auto [it, added] = axes_.try_emplace(name, "0");
    if (it->second == v) return;
    it->second = v;
    Send("axis", {name, v});
}

void Controls::Button(const std::string& name, bool held) {
    bool& was = buttons_[name];
    if (was == held) return;
    was = held;
    Send(held ? "hold" : "release", {name});
}

void Controls::BeginFrame(int drawableWidth, int drawableHeight, int windowWidth, int windowHeight) {
    mouseDelta_ = {0, 0};
    sx_ = windowWidth ? static_cast<float>(drawableWidth) / static_cast<float>(windowWidth) : 1.f;
    sy_ = windowHeight ? static_cast<float>(drawableHeight) / static_cast<float>(windowHeight) : 1.f;
    if (drawableWidth != screenW_ || drawableHeight != screenH_) {
        screenW_ = drawableWidth;
        screenH_ = drawableHeight;
        Send("screen", {std::to_string(screenW_), std::to_string(screenH_)});
    }
}

void Controls::Handle(const SDL_Event& e, bool mouseForGame) {
    const float fw = static_cast<float>(screenW_), fh = static_cast<float>(screenH_);
    switch (e.type) {
        case SDL_WINDOWEVENT:
            // Losing the window pauses the mission: the pause button it shows is pressed.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && options_.pauseOnFocusLoss) PressFirst({"PT07GamePlay.Pause"});
            break;
        case SDL_MOUSEMOTION:
            mouse_ = Vec2(static_cast<float>(e.motion.x) * sx_, static_cast<float>(e.motion.y) * sy_);
            mouseDelta_ += Vec2(static_cast<float>(e.motion.xrel) * sx_, static_cast<float>(e.motion.yrel) * sy_);
            if (leftDown_ && mouseForGame)
                Send("drag", {"at", Num(mouse_.x), Num(mouse_.y), Num(static_cast<float>(e.motion.xrel) * sx_),
                              Num(static_cast<float>(e.motion.yrel) * sy_)});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            mouse_ = Vec2(static_cast<float>(e.button.x) * sx_, static_cast<float>(e.button.y) * sy_);
            if (e.button.button == SDL_BUTTON_LEFT && mouseForGame) {
                leftDown_ = down;
                Send("pointer", {down ? "down" : "up", "at", Num(mouse_.x), Num(mouse_.y)});
            }
            if (e.button.button == SDL_BUTTON_RIGHT) rightDown_ = down;
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // Fingers are pointer 1 (the mouse is 0).
            const std::string x = Num(e.tfinger.x * fw), y = Num(e.tfinger.y * fh);
            if (e.type == SDL_FINGERDOWN) Send("pointer", {"down", "at", x, y, "1"});
            else if (e.type == SDL_FINGERUP) Send("pointer", {"up", "at", x, y, "1"});
            else Send("drag", {"at", x, y, Num(e.tfinger.dx * fw), Num(e.tfinger.dy * fh), "1"});
            if (e.type == SDL_FINGERUP) Send("finger", {"up"});
            else Send("finger", {x, y});
            break;
        }
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_F1) toggled_ = true;
            if (auto it = opKeys_.find(SDL_GetKeyName(e.key.keysym.sym)); it != opKeys_.end()) PressFirst(it->second);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                if (pads_.count(id)) SDL_GameControllerClose(pads_[id]);
                pads_[id] = c;
                log::Info("gamepad: {} connected", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "a controller");
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
                log::Info("gamepad: disconnected");
            }
            break;
        default: break;
    }
}

void Controls::EndFrame(bool keysForGame) {
    // Keyboard and gamepad to the on-screen control names.
    std::map<std::string, float> axes{{"Horizontal", 0}, {"Vertical", 0}, {"Mouse X", 0}, {"Mouse Y", 0}};
    std::map<std::string, bool> buttons{{"Forward", false}, {"Fire1", false}, {"Fire2", false}, {"C", false}, {"Submit", false}};
    const Uint8* held = SDL_GetKeyboardState(nullptr);
    if (keysForGame)
        for (auto& [name, list] : keys_) {
            const SDL_Scancode sc = SDL_GetScancodeFromName(name.c_str());
            if (sc == SDL_SCANCODE_UNKNOWN || !held[sc]) continue;
            for (auto& b : list) {
                if (b.value != 0) axes[b.control] += b.value;
                else buttons[b.control] = true;
            }
        }
    for (auto& entry : pads_) {
        SDL_GameController* pad = entry.second;
        auto stick = [&](SDL_GameControllerAxis a) {
            const float v = SDL_GameControllerGetAxis(pad, a) / 32767.f;
            return std::abs(v) < 0.15f ? 0.f : v;  // a dead zone around the centre
        };
        axes["Horizontal"] += stick(SDL_CONTROLLER_AXIS_LEFTX);
        axes["Mouse X"] += stick(SDL_CONTROLLER_AXIS_LEFTX) + stick(SDL_CONTROLLER_AXIS_RIGHTX);
        axes["Vertical"] -= stick(SDL_CONTROLLER_AXIS_LEFTY);
        axes["Mouse Y"] -= stick(SDL_CONTROLLER_AXIS_LEFTY) + stick(SDL_CONTROLLER_AXIS_RIGHTY);
        buttons["Forward"] = buttons["Forward"] || stick(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 0.3f;
        buttons["Fire1"] = buttons["Fire1"] || SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A);
        buttons["Fire2"] = buttons["Fire2"] || SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_B);
        buttons["C"] = buttons["C"] || SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_Y);
    }
    // Moving the mouse with the right button held steers the flying form.
    if (rightDown_) {
        axes["Mouse X"] += mouseDelta_.x / 20.f;
        axes["Mouse Y"] -= mouseDelta_.y / 20.f;
    }
    if (options_.invertPitch) axes["Mouse Y"] = -axes["Mouse Y"];
    for (auto& [n, v] : axes) Axis(n, std::clamp(v, -1.f, 1.f));
    for (auto& [n, b] : buttons) Button(n, b);
    std::vector<std::string> mouse{Num(mouse_.x), Num(mouse_.y), leftDown_ ? "down" : "up"};
    if (mouse != mouseSent_) {
        mouseSent_ = mouse;
        Send("mouse", std::move(mouse));
    }
}

}  // namespace skyshift::window
