#include "app/window/Controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "menus/OptionsMenu.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/TouchControls.h"
#include "platform/kits/EnemyAircraft.h"
#include "platform/kits/FlightModel.h"
#include "platform/ui/Button.h"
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

Vec2 FlightAssistStick(const Object& aircraft, float climb, float bank) {
    const auto* fm = aircraft.GetComponent<FlightModel>();
    if (!fm) return {0, 0};
    // The attitude the controls are taking the nose to (the body follows it within a moment).
    const Vec3 fwd = fm->targetRotation * math::Forward, right = fm->targetRotation * math::Right;
    const float nose = glm::degrees(std::asin(std::clamp(fwd.y, -1.f, 1.f)));
    const float wing = glm::degrees(std::asin(std::clamp(right.y, -1.f, 1.f)));  // right wing up
    constexpr float kAngle = 30.f;
    // Degrees a step to turn by, then the stick that brings the rate there within a few frames
    // (the rates follow the stick by the frame time).
    const float pitchWant =
        std::clamp((std::clamp(climb, -1.f, 1.f) * kAngle - nose) * 0.1f, -1.6f, 1.6f);
    const float rollWant =
        std::clamp((wing + std::clamp(bank, -1.f, 1.f) * kAngle) * 0.05f, -2.f, 2.f);
    auto stick = [](float now, float want, float rate) {
        const float v = rate > 0 ? (now + 20.f * (want - now)) / rate : 0.f;
        return std::round(std::clamp(v, -1.f, 1.f) * 20.f) / 20.f;
    };
    return {stick(fm->roll, rollWant, fm->rollRate), stick(fm->pitch, pitchWant, fm->pitchRate)};
}

float FlightAssistTurn(const Object& aircraft, float turn) {
    const auto* fm = aircraft.GetComponent<FlightModel>();
    if (!fm || fm->yawRate <= 0) return 0;
    // The yaw is degrees a physics step; the control adds to it by the frame time and each step
    // takes a fiftieth off: a full key held would turn the nose round in a fraction of a second.
    const float want = std::clamp(turn, -1.f, 1.f) * 60.f * Time::fixedDeltaTime();
    const float v = ((want - fm->yaw) / 3.f + want * 0.017f) * 60.f / fm->yawRate;
    return std::round(std::clamp(v, -1.f, 1.f) * 100.f) / 100.f;
}

Vec2 AimAssist(const Vec3& from, const Vec3& nose, const Vec3& aimAt) {
    constexpr float kCone = 15.f, kRange = 350.f;
    const Vec3 to = aimAt - from;
    const float dist = glm::length(to), len = glm::length(nose);
    if (dist < 1.f || dist > kRange || len < 1e-4f) return {0, 0};
    const Vec3 dir = to / dist, fwd = nose / len;
    if (glm::degrees(std::acos(std::clamp(glm::dot(dir, fwd), -1.f, 1.f))) > kCone) return {0, 0};
    // Climb to the target's elevation (the assist holds climb x 30 degrees); turn toward its
    // bearing on the ground, a quarter of a second to close the angle.
    const float climb = glm::degrees(std::asin(std::clamp(dir.y, -1.f, 1.f))) / 30.f;
    const float bearing = glm::degrees(std::atan2(fwd.z * dir.x - fwd.x * dir.z,  // right +
                                                  fwd.x * dir.x + fwd.z * dir.z));
    return {std::clamp(bearing / 15.f, -1.f, 1.f), std::clamp(climb, -1.f, 1.f)};
}

namespace {

Runtime& Rt() {
    return Runtime::Current();
}

// Where the guns must point to meet the nearest enemy close to the nose: a jet ahead of itself
// by the rounds' flight time at its cruise speed, a car where it is. Zero input when none is.
Vec2 AimAssistFor(const Object& me) {
    constexpr float kRoundSpeed = 220.f;
    const Vec3 from = me.transform().position(), nose = me.transform().forward();
    Vec2 best(0, 0);
    float bestCos = -2;
    for (Object* o : Rt().FindObjectsWithTag("Enemy")) {
        if (!o->activeInHierarchy() || o->destroyed()) continue;
        Vec3 at = o->transform().position();
        if (const auto* jet = o->GetComponent<EnemyAircraft>())
            at += o->transform().forward() * jet->speed * (math::Distance(at, from) / kRoundSpeed);
        const Vec2 in = AimAssist(from, nose, at);
        if (in == Vec2(0, 0)) continue;
        const float c = glm::dot(glm::normalize(at - from), nose);
        if (c > bestCos) {
            bestCos = c;
            best = in;
        }
    }
    return best;
}

// The element's rectangle on the screen (pixels, y down).
Rect ScreenRect(const RectTransform& r) {
    const UISystem& ui = UISystem::Of(Rt());
    const Rect c = r.canvasRect();
    const Vec2 a = ui.CanvasToScreen({c.x, c.y}),
               b = ui.CanvasToScreen({c.x + c.width, c.y + c.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// A button a player could click now: shown, interactable, of some size, and the topmost thing at
// its centre is the button or a part of it (not a panel over it).
bool Clickable(Object& o) {
    auto* b = o.GetComponent<sky::Button>();
    auto* r = o.GetComponent<RectTransform>();
    if (!b || !r || !b->enabled() || !b->interactable || !o.activeInHierarchy() || o.destroyed())
        return false;
    const Rect s = ScreenRect(*r);
    if (s.width < 1 || s.height < 1) return false;
    for (Object* hit = UISystem::Of(Rt()).HitTest(s.center()); hit; hit = hit->parent())
        if (hit == &o) return true;
    return false;
}

std::vector<Object*> ClickableButtons() {
    std::vector<Object*> out;
    Rt().ForEachObject([&](Object& o) {
        if (Clickable(o)) out.push_back(&o);
    });
    return out;
}

}  // namespace

Controls::Controls(console::Console& con, const std::string& rawSettings, Options options)
    : con_(con), options_(options) {
    ReadBindings(rawSettings);
}

void Controls::Reload(const std::string& rawSettings, Options options) {
    options_ = options;
    keys_.clear();
    opKeys_.clear();
    padButtons_.clear();
    padOps_.clear();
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
    const nlohmann::json* pad = nullptr;
    if (auto g = all.find("gamepad"); g != all.end() && g->is_object()) {
        if (auto b = g->find("buttons"); b != g->end() && b->is_object()) pad = &*b;
        // "operations": a button's name and the screen buttons it presses in play.
        if (auto o = g->find("operations"); o != g->end() && o->is_object())
            for (auto& [name, ops] : o->items()) {
                if (name == "comment" || !ops.is_array()) continue;
                const auto b = SDL_GameControllerGetButtonFromString(name.c_str());
                if (b == SDL_CONTROLLER_BUTTON_INVALID) {
                    log::Warn("settings: gamepad.operations: {} is not a gamepad button", name);
                    continue;
                }
                for (auto& op : ops)
                    if (op.is_string()) padOps_[b].push_back(op.get<std::string>());
            }
    }
    if (pad)
        for (auto& [control, list] : pad->items()) {
            if (control == "comment" || !list.is_array()) continue;
            for (auto& name : list) {
                const auto b =
                    name.is_string()
                        ? SDL_GameControllerGetButtonFromString(name.get<std::string>().c_str())
                        : SDL_CONTROLLER_BUTTON_INVALID;
                if (b == SDL_CONTROLLER_BUTTON_INVALID) {
                    log::Warn("settings: gamepad.buttons.{}: {} is not a gamepad button", control,
                              name.dump());
                    continue;
                }
                padButtons_[b].push_back(control);
            }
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
            if (!k.is_string() ||
                SDL_GetScancodeFromName(k.get<std::string>().c_str()) == SDL_SCANCODE_UNKNOWN) {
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

// The first of a key's operations that a shown, interactable button is bound to. With none, the
// press waits a moment for one: a button on its way (the switch-form button while the pause
// panel shrinks after a resume) is pressed when it comes, not lost.
void Controls::PressFirst(const std::vector<std::string>& ops) {
    pending_.clear();
    if (TryPress(ops)) return;
    pending_ = ops;
    pendingUntil_ = con_.simSeconds() + kPressWait;
}

bool Controls::TryPress(const std::vector<std::string>& ops) {
    for (auto& op : ops)
        if (UISystem::Of(Runtime::Current()).FindButton(op)) {
            Send("tap", {op});
            return true;
        }
    return false;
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

std::string Controls::Listening() const {
    auto* menu = Rt().FindObjectOfType<OptionsMenu>();
    return menu ? menu->listening() : std::string();
}
bool Controls::PlayControlsUp() const {
    bool up = false;
    Rt().ForEachObject([&](Object& o) {
        if (up || !o.activeInHierarchy() || o.destroyed()) return;
        auto* stick = o.GetComponent<VirtualJoystick>();
        if (!stick || !stick->enabled()) return;
        const Vec3 s = o.transform().lossyScale();
        up = std::abs(s.x) > 1e-4f && std::abs(s.y) > 1e-4f;
    });
    return up;
}

void Controls::Navigate(Vec2 direction) {
    const auto buttons = ClickableButtons();
    if (buttons.empty()) return;
    Object* from = focus_.get();
    if (!from || !Clickable(*from)) {
        // The first press shows the focus: on the button Return would press, else the topmost,
        // leftmost one.
        if (auto ops = opKeys_.find("Return"); ops != opKeys_.end())
            for (const auto& op : ops->second)
                if (sky::Button* b = UISystem::Of(Rt()).FindButton(op);
                    b && Clickable(b->gameObject())) {
                    focus_ = Ref<Object>(&b->gameObject());
                    return;
                }
        auto corner = [](Object* b) {
            const Rect r = ScreenRect(*b->GetComponent<RectTransform>());
            return std::pair(std::round(r.y), r.x);
        };
        focus_ = Ref<Object>(
            *std::min_element(buttons.begin(), buttons.end(),
                              [&](Object* a, Object* b) { return corner(a) < corner(b); }));
        return;
    }
    // The nearest button that way, within a cone either side; off the line counts double.
    const Vec2 at = ScreenRect(*from->GetComponent<RectTransform>()).center();
    Object* best = nullptr;
    float bestScore = 0;
    for (Object* b : buttons) {
        if (b == from) continue;
        const Vec2 d = ScreenRect(*b->GetComponent<RectTransform>()).center() - at;
        const float along = d.x * direction.x + d.y * direction.y;
        const float across = std::abs(d.x * direction.y - d.y * direction.x);
        if (along <= 0 || across > 2 * along) continue;
        const float score = along + 2 * across;
        if (!best || score < bestScore) best = b, bestScore = score;
    }
    if (best) focus_ = Ref<Object>(best);
}

std::optional<Rect> Controls::focusRect() const {
    Object* f = focus_.get();
    if (!f || !Clickable(*f)) return std::nullopt;
    return ScreenRect(*f->GetComponent<RectTransform>());
}

bool Controls::ClickFocus() {
    const auto r = focusRect();
    if (!r) return false;
    // As the mouse would: down and up at its centre, in one frame.
    const std::string x = Num(r->center().x), y = Num(r->center().y);
    Send("pointer", {"down", "at", x, y});
    Send("pointer", {"up", "at", x, y});
    return true;
}

void Controls::Confirm() {
    if (ClickFocus()) return;
    if (auto it = opKeys_.find("Return"); it != opKeys_.end()) PressFirst(it->second);
}

void Controls::Back() {
    if (auto it = opKeys_.find("Escape"); it != opKeys_.end()) PressFirst(it->second);
}

void Controls::BeginFrame(int drawableWidth, int drawableHeight, int windowWidth,
                          int windowHeight) {
    mouseDelta_ = {0, 0};
    sx_ = windowWidth ? static_cast<float>(drawableWidth) / static_cast<float>(windowWidth) : 1.f;
    sy_ =
        windowHeight ? static_cast<float>(drawableHeight) / static_cast<float>(windowHeight) : 1.f;
    if (drawableWidth != screenW_ || drawableHeight != screenH_) {
        screenW_ = drawableWidth;
        screenH_ = drawableHeight;
        Send("screen", {std::to_string(screenW_), std::to_string(screenH_)});
    }
    // A desktop window starts with the mouse: the touch controls stay away until a finger
    // comes. Said as the mouse's state, so a recording of the session starts the same way.
    if (!mouseStateSent_) {
        mouseStateSent_ = true;
        Send("mouse", mouseSent_);
    }
}

void Controls::Handle(const SDL_Event& e, bool mouseForGame) {
    const float fw = static_cast<float>(screenW_), fh = static_cast<float>(screenH_);
    switch (e.type) {
        case SDL_WINDOWEVENT:
            // Losing the window pauses the mission: the pause button it shows is pressed.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && options_.pauseOnFocusLoss)
                PressFirst({"PT07GamePlay.Pause"});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID)
                break;  // a finger's copy: the finger events give it
            mouse_ =
                Vec2(static_cast<float>(e.motion.x) * sx_, static_cast<float>(e.motion.y) * sy_);
            mouseSeen_ = true;
            mouseDelta_ += Vec2(static_cast<float>(e.motion.xrel) * sx_,
                                static_cast<float>(e.motion.yrel) * sy_);
            if (leftDown_ && mouseForGame)
                Send("drag", {"at", Num(mouse_.x), Num(mouse_.y),
                              Num(static_cast<float>(e.motion.xrel) * sx_),
                              Num(static_cast<float>(e.motion.yrel) * sy_)});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            mouse_ =
                Vec2(static_cast<float>(e.button.x) * sx_, static_cast<float>(e.button.y) * sy_);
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
            if (e.type == SDL_FINGERDOWN)
                Send("pointer", {"down", "at", x, y, "1"});
            else if (e.type == SDL_FINGERUP)
                Send("pointer", {"up", "at", x, y, "1"});
            else
                Send("drag", {"at", x, y, Num(e.tfinger.dx * fw), Num(e.tfinger.dy * fh), "1"});
            if (e.type == SDL_FINGERUP)
                Send("finger", {"up"});
            else
                Send("finger", {x, y});
            break;
        }
        case SDL_KEYDOWN: {
            if (e.key.repeat) break;
            tapped_.push_back(e.key.keysym.scancode);
            const SDL_Keycode k = e.key.keysym.sym;
            // A binding of the options screen waits: the key is its new one (Escape cancels).
            if (Listening() == "key" && k != SDLK_F12 && k != SDLK_F1) {
                // A console line cannot carry ';' or '#' (they join commands and start
                // comments), so neither can a recording: those keys are not bound.
                if (const std::string name = SDL_GetKeyName(k);
                    !name.empty() && name.find_first_of(";#") == std::string::npos)
                    Send("bind", {name});
                else
                    log::Info("options: the key {} cannot be bound", name);
                break;
            }
            if (k == SDLK_F1) toggled_ = true;
            if (k == SDLK_F12) shot_ = true;
            const bool arrow = k == SDLK_UP || k == SDLK_DOWN || k == SDLK_LEFT || k == SDLK_RIGHT;
            if (arrow && !PlayControlsUp()) {
                Navigate(k == SDLK_UP     ? Vec2(0, -1)
                         : k == SDLK_DOWN ? Vec2(0, 1)
                         : k == SDLK_LEFT ? Vec2(-1, 0)
                                          : Vec2(1, 0));
                break;
            }
            if ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && ClickFocus()) break;
            if (auto it = opKeys_.find(SDL_GetKeyName(k)); it != opKeys_.end())
                PressFirst(it->second);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN: {
            // In play the pad's buttons are controls (read in EndFrame); on the menus they move
            // the focus and press.
            const auto b = static_cast<SDL_GameControllerButton>(e.cbutton.button);
            if (Listening() == "pad") {
                if (const char* name = SDL_GameControllerGetStringForButton(b))
                    Send("bind", {std::string("pad ") + name});
                break;
            }
            const bool play = PlayControlsUp();
            if (b == SDL_CONTROLLER_BUTTON_START) {
                play ? Back() : Confirm();
            } else if (b == SDL_CONTROLLER_BUTTON_BACK) {
                Back();
            } else if (play) {
                // In play a button bound to an operation presses its screen button (switch
                // form, respawn), as the keyboard's operation keys do.
                if (auto it = padOps_.find(b); it != padOps_.end()) PressFirst(it->second);
                break;
            } else if (b == SDL_CONTROLLER_BUTTON_A) {
                Confirm();
            } else if (b == SDL_CONTROLLER_BUTTON_B) {
                Back();
            } else if (b == SDL_CONTROLLER_BUTTON_DPAD_UP) {
                Navigate({0, -1});
            } else if (b == SDL_CONTROLLER_BUTTON_DPAD_DOWN) {
                Navigate({0, 1});
            } else if (b == SDL_CONTROLLER_BUTTON_DPAD_LEFT) {
                Navigate({-1, 0});
            } else if (b == SDL_CONTROLLER_BUTTON_DPAD_RIGHT) {
                Navigate({1, 0});
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                if (pads_.count(id)) SDL_GameControllerClose(pads_[id]);
                pads_[id] = c;
                log::Info("gamepad: {} connected",
                          SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "a controller");
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
                log::Info("gamepad: disconnected");
            }
            break;
        default:
            break;
    }
}

float EaseSteer(float now, float held, float dt) {
    constexpr float kIn = 3.f, kBack = 6.f;  // of full lock a second
    if (std::abs(now) < 1e-4f) now = 0;
    const bool back = held == 0 || (now != 0 && (held > 0) != (now > 0));
    const float step = (back ? kBack : kIn) * dt;
    const float target = back ? 0.f : held;
    return now < target ? std::min(now + step, target) : std::max(now - step, target);
}

void Controls::EndFrame(bool keysForGame) {
    if (!pending_.empty() && (con_.simSeconds() > pendingUntil_ || TryPress(pending_)))
        pending_.clear();
    // Keyboard and gamepad to the on-screen control names.
    std::map<std::string, float> axes{
        {"Horizontal", 0}, {"Vertical", 0}, {"Mouse X", 0}, {"Mouse Y", 0}};
    std::map<std::string, bool> buttons{
        {"Forward", false}, {"Fire1", false}, {"Fire2", false}, {"C", false}, {"Submit", false}};
    const Uint8* held = SDL_GetKeyboardState(nullptr);
    if (keysForGame)
        for (auto& [name, list] : keys_) {
            const SDL_Scancode sc = SDL_GetScancodeFromName(name.c_str());
            // A key let go again before this frame still counts for it, as a press.
            const bool tapped = std::find(tapped_.begin(), tapped_.end(), sc) != tapped_.end();
            if (sc == SDL_SCANCODE_UNKNOWN || (!held[sc] && !tapped)) continue;
            for (auto& b : list) {
                if (b.value != 0)
                    axes[b.control] += b.value;
                else
                    buttons[b.control] = true;
            }
        }
    tapped_.clear();
    // The keys' steering, eased on the road while its controls are up.
    {
        const std::uint64_t ticks = SDL_GetTicks64();
        const float dt =
            steerTicks_ ? std::min(static_cast<float>(ticks - steerTicks_) / 1000.f, 0.1f) : 0.f;
        steerTicks_ = ticks;
        const float held = std::clamp(axes["Horizontal"], -1.f, 1.f);
        Object* me = Rt().FindWithTag("Player");
        if (me && !me->GetComponent<FlightModel>() && PlayControlsUp())
            keySteer_ = EaseSteer(keySteer_, held, dt);
        else
            keySteer_ = held;
        axes["Horizontal"] = keySteer_;
    }
    for (auto& entry : pads_) {
        SDL_GameController* pad = entry.second;
        auto stick = [&](SDL_GameControllerAxis a) {
            const float v = SDL_GameControllerGetAxis(pad, a) / 32767.f;
            // A dead zone around the centre.
            return std::abs(v) < options_.deadZone ? 0.f : v * options_.sensitivity;
        };
        axes["Horizontal"] += stick(SDL_CONTROLLER_AXIS_LEFTX);
        axes["Mouse X"] += stick(SDL_CONTROLLER_AXIS_LEFTX) + stick(SDL_CONTROLLER_AXIS_RIGHTX);
        axes["Vertical"] -= stick(SDL_CONTROLLER_AXIS_LEFTY);
        axes["Mouse Y"] -= stick(SDL_CONTROLLER_AXIS_LEFTY) + stick(SDL_CONTROLLER_AXIS_RIGHTY);
        buttons["Forward"] = buttons["Forward"] || stick(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 0.3f;
        for (const auto& [b, controls] : padButtons_)
            if (SDL_GameControllerGetButton(pad, b))
                for (const std::string& c : controls) buttons[c] = true;
    }
    if (options_.holdToToggle)
        for (const char* held : {"Forward", "Fire1", "Fire2"}) {
            const bool down = buttons[held];
            if (down && !toggleWasDown_[held]) toggledOn_[held] = !toggledOn_[held];
            toggleWasDown_[held] = down;
            buttons[held] = toggledOn_[held];
        }
    if (options_.invertPitch) axes["Mouse Y"] = -axes["Mouse Y"];
    // Keys and sticks through the assist while the flying form is flown (not while the mouse
    // steers it).
    if (options_.flightAssist && !rightDown_)
        if (Object* me = Rt().FindWithTag("Player");
            me && me->GetComponent<FlightModel>() && PlayControlsUp()) {
            float climb = std::clamp(axes["Mouse Y"], -1.f, 1.f),
                  bank = std::clamp(axes["Mouse X"], -1.f, 1.f),
                  turn = std::clamp(axes["Horizontal"], -1.f, 1.f);
            // Firing (a shot in the last 0.6 s: each press fires once) with no key steering,
            // the nose is drawn onto an enemy close to it.
            const std::uint64_t ticks = SDL_GetTicks64();
            if (buttons["Fire1"] || buttons["Fire2"]) fireTicks_ = ticks;
            const bool firing = fireTicks_ != 0 && ticks - fireTicks_ < 600;
            if (climb == 0 && bank == 0 && turn == 0 && firing) {
                const Vec2 aim = AimAssistFor(*me);
                climb = aim.y;
                turn = aim.x;
            }
            const Vec2 s = FlightAssistStick(*me, climb, bank);
            axes["Mouse X"] = s.x;
            axes["Mouse Y"] = s.y;
            axes["Horizontal"] = FlightAssistTurn(*me, turn);
        }
    // Moving the mouse with the right button held steers the flying form, raw.
    if (rightDown_) {
        axes["Mouse X"] += mouseDelta_.x / 20.f;
        axes["Mouse Y"] -= (options_.invertPitch ? -1.f : 1.f) * mouseDelta_.y / 20.f;
    }
    for (auto& [n, v] : axes) Axis(n, std::clamp(v, -1.f, 1.f));
    for (auto& [n, b] : buttons) Button(n, b);
    std::vector<std::string> mouse{Num(mouse_.x), Num(mouse_.y), leftDown_ ? "down" : "up"};
    if (mouse != mouseSent_) {
        mouseSent_ = mouse;
        Send("mouse", std::move(mouse));
    }
}

}  // namespace skyshift::window
