#include "app/console/Console.h"

#include <cmath>
#include <sstream>

#include "platform/core/JsonText.h"
#include "platform/input/Input.h"
#include "platform/services/Services.h"
#include "platform/ui/UISystem.h"

namespace skyshift::console {

using namespace sky;
using nlohmann::json;

namespace {
class SceneWatch : public System {
public:
    explicit SceneWatch(Console& c) : c_(c) {}
    void SceneChanged() override { c_.Emit("scene", {{"name", Runtime::Current().activeScene().name()}}); }

private:
    Console& c_;
};

json PrefValue(const PreferenceStore::Entry& e) {
    switch (e.type) {
        case PreferenceStore::Type::Int: return e.i;
        case PreferenceStore::Type::Float: return e.f;
        default: return e.s;
    }
}
}  // namespace

Console::Console(GameHost& host, std::ostream& events, double fps) : host_(host), out_(events), dt_(1.0 / fps) {
    Runtime& rt = host_.rt();
    log::SetConsoleOutput(false);
    logListener_ = log::AddListener([this](log::Level, std::string_view t) { Emit("log", {{"text", std::string(t)}}); });
    prefListener_ = host_.store().AddWriteListener(
        [this](const PreferenceStore::Entry& e) { Emit("pref", {{"key", e.key}, {"value", PrefValue(e)}}); });
    AnalyticsSink::Of(rt).listener = [this](const AnalyticsSink::Event& e) {
        Emit("analytics", {{"event", e.event}, {"screen", e.screen}});
    };
    ZorvexAds::Instance().listener = [this](const std::string& call) { Emit("ad", {{"call", call}}); };
    Application::state().listener = [this](const std::string& url) { Emit("link", {{"url", url}}); };
    sceneWatch_ = std::make_unique<SceneWatch>(*this);
    rt.AddSystem(sceneWatch_.get());
    Emit("scene", {{"name", rt.activeScene().name()}});
}

Console::~Console() {
    log::RemoveListener(logListener_);
    host_.store().RemoveWriteListener(prefListener_);
    host_.rt().RemoveSystem(sceneWatch_.get());
    AnalyticsSink::Of(host_.rt()).listener = nullptr;
    ZorvexAds::Instance().listener = nullptr;
    Application::state().listener = nullptr;
}

std::uint64_t Console::frame() const { return host_.rt().clock().frame; }
double Console::simSeconds() const {
    return static_cast<double>(host_.rt().clock().unscaled) / GameClock::kSecond;
}

void Console::Emit(const std::string& type, json fields) {
    json j = {{"frame", frame()}, {"t", std::round(simSeconds() * 1000.0) / 1000.0}, {"type", type}};
    for (auto& [k, v] : fields.items()) j[k] = v;
    // Keys, texts and commands may hold any bytes; the event line stays valid UTF-8 JSON.
    out_ << DumpJson(j) << '\n';
    out_.flush();
}

void Console::Error(const std::string& text, int line) {
    json f = {{"text", text}};
    if (line > 0) f["line"] = line;
    Emit("error", f);
}

void Console::Frame() { Step([this] { host_.Frame(dt_); }); }

void Console::Frame(double seconds) {
    Step([this, seconds] { host_.RealTimeFrame(seconds); });
}

void Console::Step(const std::function<void()>& frame) {
    for (auto& f : beforeFrame_) f();
    beforeFrame_.clear();
    frame();
    for (auto& f : afterFrame_) f();
    afterFrame_.clear();
    if (host_.rt().quitRequested() && !quitEmitted_) {
        quitEmitted_ = true;
        quit_ = true;
        Emit("quit");
    }
    if (limit_ >= 0 && !quit_ && simSeconds() >= limit_ - 1e-9) {
        limitReached_ = true;
        quit_ = true;
        quitEmitted_ = true;
        Emit("quit", {{"reason", "max-seconds"}, {"seconds", limit_}});
    }
}

bool Console::RunFrames(long long n) {
    for (long long i = 0; i < n && !quit_; ++i) Frame();
    return true;
}

bool Console::Queue(const Command& c) {
    if (!IsFrameInput(c.name)) {
        Error(c.name + ": not an input command", c.line);
        return false;
    }
    queueing_ = true;
    const bool ok = Run(c);
    queueing_ = false;
    return ok;
}

bool Console::RunInput(const Command& c) {
    // A line of input commands joined by ";": all of them go to one frame.
    const bool outer = !queueing_;
    queueing_ = true;
    Command head = c;
    head.together.clear();
    bool ok = Run(head);
    for (const auto& part : c.together) ok = Run(part) && ok;
    queueing_ = !outer;
    if (outer) Frame();
    return ok;
}

bool Console::Run(const Command& c) {
    if (!c.together.empty()) return RunInput(c);
    Runtime& rt = host_.rt();
    const auto& a = c.args;
    auto fail = [&](const std::string& why) {
        Error(c.name + ": " + why, c.line);
        return false;
    };
    auto input = [&](std::function<void()> f) {
        if (onInput) onInput(c, frame() + 1, true);
        beforeFrame_.push_back(std::move(f));
        if (!queueing_) Frame();
        return true;
    };
    double num = 0;
    long long i = 0;
    if (c.name == "wait") {
        ParseNumber(a[0], &num);
        return RunFrames(static_cast<long long>(std::llround(num / dt_)));
    }
    if (c.name == "frames") {
        ParseInt(a[0], &i);
        return RunFrames(i);
    }
    if (c.name == "until-scene") {
        double limit = 30;
        if (a.size() == 2) ParseNumber(a[1], &limit);
        const long long frames = static_cast<long long>(std::llround(limit / dt_));
        for (long long k = 0; k <= frames && !quit_; ++k) {
            if (rt.activeScene().name() == a[0]) return true;
            if (k < frames) Frame();
        }
        if (limitReached_) return true;  // the run's own bound ended it, not the scene
        const std::string within = a.size() > 1 ? a[1] : std::string("30");
        return fail("scene \"" + a[0] + "\" not active within " + within + " s");
    }
    if (c.name == "tap") {
        int arg = ButtonBinding::kNoArg;
        if (a.size() == 2) {
            ParseInt(a[1], &i);
            arg = static_cast<int>(i);
        }
        if (!UISystem::Of(rt).FindButton(a[0], arg))
            return fail("no active, interactable button bound to " + a[0] + (a.size() == 2 ? " " + a[1] : ""));
        const std::string op = a[0];
        return input([&rt, op, arg] { rt.PostInput([&rt, op, arg] { UISystem::Of(rt).Press(op, arg); }); });
    }
    if ((c.name == "pointer" && a[1] == "at") || (c.name == "drag" && a[0] == "at")) {
        // At a screen point, as a mouse or a finger gives it: the UI finds what is there.
        const std::size_t at = c.name == "pointer" ? 2 : 1;
        double x = 0, y = 0, dx = 0, dy = 0;
        long long id = 0;
        ParseNumber(a[at], &x);
        ParseNumber(a[at + 1], &y);
        const Vec2 p(static_cast<float>(x), static_cast<float>(y));
        if (c.name == "drag") {
            ParseNumber(a[3], &dx);
            ParseNumber(a[4], &dy);
            if (a.size() == 6) ParseInt(a[5], &id);
            const Vec2 d(static_cast<float>(dx), static_cast<float>(dy));
            const int pid = static_cast<int>(id);
            return input([&rt, p, d, pid] { rt.PostInput([&rt, p, d, pid] { UISystem::Of(rt).Drag(p, d, pid); }); });
        }
        if (a.size() == 5) ParseInt(a[4], &id);
        const int pid = static_cast<int>(id);
        const bool down = a[0] == "down";
        return input([&rt, p, down, pid] {
            rt.PostInput([&rt, p, down, pid] {
                // A finger (pointer 1 and up) brings the touch controls back first.
                if (pid != 0) UISystem::Of(rt).touchInUse = true;
                if (down) UISystem::Of(rt).PointerDown(p, pid);
                else UISystem::Of(rt).PointerUp(p, pid);
            });
        });
    }
    if (c.name == "pointer" || c.name == "drag") {
        const std::string type = c.name == "drag" ? a[0] : a[1];
        Object* el = UISystem::Of(rt).FindElementWith(type);
        if (!el) return fail("no active UI element carries " + type);
        Ref<Object> target(el);
        Vec2 at = UISystem::Of(rt).screenSize * 0.5f;
        if (auto* r = el->GetComponent<RectTransform>()) at = UISystem::Of(rt).CanvasToScreen(r->canvasRect().center());
        if (c.name == "drag") {
            double dx = 0, dy = 0;
            ParseNumber(a[1], &dx);
            ParseNumber(a[2], &dy);
            const Vec2 d(static_cast<float>(dx), static_cast<float>(dy));
            return input([&rt, target, at, d] {
                rt.PostInput([&rt, target, at, d] {
                    if (target) UISystem::Of(rt).SendDrag(*target.get(), at + d, d);
                });
            });
        }
        const bool down = a[0] == "down";
        return input([&rt, target, at, down] {
            rt.PostInput([&rt, target, at, down] {
                if (!target) return;
                if (down) UISystem::Of(rt).SendDown(*target.get(), at);
                else UISystem::Of(rt).SendUp(*target.get(), at);
            });
        });
    }
    if (c.name == "touch") {
        Vec2 at = UISystem::Of(rt).screenSize * 0.5f;
        if (a.size() == 2) {
            double x = 0, y = 0;
            ParseNumber(a[0], &x);
            ParseNumber(a[1], &y);
            at = Vec2(static_cast<float>(x), static_cast<float>(y));
        }
        afterFrame_.push_back([&rt] {
            InputState::Of(rt).SetTouch(false, {});
            InputState::Of(rt).SetPointer(InputState::Of(rt).pointer(), false);
        });
        return input([&rt, at] {
            UISystem::Of(rt).touchInUse = true;
            InputState::Of(rt).SetTouch(true, at);
            InputState::Of(rt).SetPointer(at, true);
        });
    }
    if (c.name == "mouse") {
        double x = 0, y = 0;
        ParseNumber(a[0], &x);
        ParseNumber(a[1], &y);
        const Vec2 p(static_cast<float>(x), static_cast<float>(y));
        const bool down = a[2] == "down";
        return input([&rt, p, down] {
            UISystem::Of(rt).touchInUse = false;
            InputState::Of(rt).SetPointer(p, down);
        });
    }
    if (c.name == "finger") {
        if (a[0] == "up") return input([&rt] { InputState::Of(rt).SetTouch(false, InputState::Of(rt).touch().position); });
        double x = 0, y = 0;
        ParseNumber(a[0], &x);
        ParseNumber(a[1], &y);
        const Vec2 p(static_cast<float>(x), static_cast<float>(y));
        return input([&rt, p] {
            UISystem::Of(rt).touchInUse = true;
            InputState::Of(rt).SetTouch(true, p);
        });
    }
    if (c.name == "screen") {
        double w = 0, h = 0;
        ParseNumber(a[0], &w);
        ParseNumber(a[1], &h);
        const Vec2 size(static_cast<float>(w), static_cast<float>(h));
        return input([&rt, size] { UISystem::Of(rt).screenSize = size; });
    }
    if (c.name == "store") return true;  // read before the run starts (see the run line)
    if (c.name == "axis") {
        ParseNumber(a[1], &num);
        const std::string n = a[0];
        const float v = static_cast<float>(num);
        return input([&rt, n, v] {
            UISystem::Of(rt).touchInUse = false;  // keys, a pad, or a player's script
            InputState::Of(rt).SetAxis(n, v);
        });
    }
    if (c.name == "hold" || c.name == "release") {
        const std::string n = a[0];
        const bool held = c.name == "hold";
        return input([&rt, n, held] {
            UISystem::Of(rt).touchInUse = false;
            InputState::Of(rt).SetButton(n, held);
        });
    }
    if (c.name == "press") {
        const std::string n = a[0];
        return input([&rt, n] {
            UISystem::Of(rt).touchInUse = false;
            InputState::Of(rt).PressButton(n);
        });
    }
    if (c.name == "clock") {
        TrustedClock& clock = host_.clock();
        if (a[0] == "set") {
            auto utc = GameHost::LocalToUtc(a[1]);
            if (!utc) return fail("bad date-time " + a[1]);
            const auto t = *utc;
            return input([&clock, t] { clock.Set(t); });
        }
        ParseNumber(a[0], &num);
        const double hours = num;
        return input([&clock, hours] { clock.Advance(std::chrono::duration<double>(hours * 3600.0)); });
    }
    if (c.name == "pref") {
        PreferenceStore& s = host_.store();
        if (a[0] == "get") {
            json v = nullptr;
            if (auto t = s.TypeOf(a[1])) {
                if (*t == PreferenceStore::Type::Int) v = s.GetInt(a[1]);
                else if (*t == PreferenceStore::Type::Float) v = s.GetFloat(a[1]);
                else v = s.GetString(a[1]);
            }
            Emit("inspect", {{"path", "pref get " + a[1]}, {"value", v}});
            return true;
        }
        bool ok = false;
        if (a[2] == "int") {
            ParseInt(a[3], &i);
            ok = s.SetInt(a[1], static_cast<int>(i));
        } else if (a[2] == "float") {
            ParseNumber(a[3], &num);
            ok = s.SetFloat(a[1], static_cast<float>(num));
        } else {
            ok = s.SetString(a[1], a[3]);
        }
        if (!ok) return fail("the store refused the write of " + a[1]);
        if (onInput) onInput(c, frame() + 1, false);
        return true;
    }
    if (c.name == "prefs") {
        json all = json::object();
        for (auto& e : host_.store().All()) all[e.key] = PrefValue(e);
        Emit("inspect", {{"path", "prefs"}, {"value", all}});
        return true;
    }
    if (c.name == "inspect") {
        json v;
        std::string err;
        if (!console::Inspect(rt, roots_, a[0], &v, &err)) return fail(a[0] + ": " + err);
        Emit("inspect", {{"path", a[0]}, {"value", v}});
        return true;
    }
    if (c.name == "set") {
        std::string err;
        if (!console::SetValue(rt, roots_, a[0], a[1], &err)) return fail(a[0] + ": " + err);
        if (onInput) onInput(c, frame() + 1, false);
        return true;
    }
    if (c.name == "load") {
        if (rt.buildIndexOf(a[0]) < 0) return fail("no scene \"" + a[0] + "\" in the build");
        const std::string n = a[0];
        return input([&rt, n] { rt.LoadScene(n); });
    }
    if (c.name == "scene") {
        Emit("inspect", {{"path", "scene"}, {"value", rt.activeScene().name()}});
        return true;
    }
    if (c.name == "quit") {
        quit_ = true;
        if (!quitEmitted_) {
            quitEmitted_ = true;
            Emit("quit");
        }
        return true;
    }
    if (c.name == "run") return CheckRun(c);
    if (c.name == "state") {
        if (!state) return fail("no state digest in this build");
        Emit("inspect", {{"path", "state"}, {"value", state()}});
        return true;
    }
    if (c.name == "kill" || c.name == "hurt" || c.name == "goto") {
        std::string err;
        bool ok = false;
        if (c.name == "kill" && kill) {
            long long n = 1;
            if (a.size() == 2) ParseInt(a[1], &n);
            ok = kill(a[0], static_cast<int>(n), &err);
        } else if (c.name == "hurt" && hurt) {
            ParseInt(a[0], &i);
            ok = hurt(static_cast<int>(i), &err);
        } else if (c.name == "goto" && goTo) {
            ok = goTo(a[0], &err);
        } else {
            err = "not available in this build";
        }
        if (!ok) return fail(err);
        if (onInput) onInput(c, frame() + 1, true);
        Frame();  // the damage and its consequences show in the next frame
        return true;
    }
    return fail("not implemented");
}

std::map<std::string, std::string> Console::RunSettings() const {
    return {{"version", SKYSHIFT_VERSION},
            {"seed", std::to_string(host_.options().seed)},
            {"clock", host_.options().clock.value_or("")},
            {"garage", host_.garageVariant()},
            {"fps", std::to_string(std::lround(1.0 / dt_))},
            {"scene", host_.options().startScene}};
}

bool Console::CheckRun(const Command& c) {
    // A recording's first line: the run must be set up as the recorded one was, or the replay
    // would differ from its first frame.
    const auto have = RunSettings();
    bool ok = true;
    for (const auto& kv : c.args) {
        const auto eq = kv.find('=');
        const std::string key = kv.substr(0, eq), want = kv.substr(eq + 1);
        if (key == "store") {
            if (want == "fresh" && !host_.store().All().empty()) {
                Error("run: the recording started from a fresh store; this run's store already holds " +
                          std::to_string(host_.store().All().size()) + " keys",
                      c.line);
                ok = false;
            }
            if (want == "listed" && host_.options().store) {
                Error("run: the recording lists the store it started from, and a replay starts from that "
                      "list; leave out --store",
                      c.line);
                ok = false;
            }
            continue;
        }
        const auto it = have.find(key);
        if (it == have.end() || it->second == want) continue;
        Error("run: recorded with " + key + " " + (want.empty() ? "(none)" : want) + ", this run has " +
                  (it->second.empty() ? "(none)" : it->second) + "; the replay will differ",
              c.line);
        ok = false;
    }
    return ok;
}

int Console::RunStream(std::istream& in, bool validateFirst) {
    int status = 0;
    std::vector<std::pair<std::string, int>> lines;
    if (validateFirst) {
        std::string text;
        int n = 0;
        bool bad = false;
        while (std::getline(in, text)) {
            ++n;
            std::string err;
            if (!ParseLine(text, n, &err) && !err.empty()) {
                Error(err, n);
                bad = true;
            }
            lines.emplace_back(text, n);
        }
        if (bad) return 2;
        for (auto& [t, ln] : lines) {
            if (quit_) break;
            std::string err;
            auto c = ParseLine(t, ln, &err);
            if (c && !Run(*c)) status = 1;
        }
        return limitReached_ ? 3 : status;
    }
    std::string text;
    int n = 0;
    while (!quit_ && std::getline(in, text)) {
        ++n;
        std::string err;
        auto c = ParseLine(text, n, &err);
        if (!c) {
            if (!err.empty()) {
                Error(err, n);
                status = 2;
            }
            continue;
        }
        if (!Run(*c) && status == 0) status = 1;
    }
    return limitReached_ ? 3 : status;
}

}  // namespace skyshift::console
