/*
 * Runs parsed commands against the game and reports what happens as one JSON object per line. A
 * command reaches its operation through Run; one that gives input leaves an effect in a list, and
 * Step applies the list just before the next frame, so input lands on a known frame number.
 * Commands joined on a line, or queued by a front-end, share one frame because the queueing flag
 * holds back the frame Input would run. Listeners on the log, the store and the services feed the
 * same event stream. The host must be initialised first and outlive the console.
 */
#include "app/console/Console.h"

#include <cmath>
#include <sstream>

#include "platform/core/JsonText.h"
#include "platform/input/Input.h"
#include "platform/services/Services.h"
#include "platform/ui/UISystem.h"
#include "progress/Keys.h"

namespace skyshift::console {

using namespace sky;
using nlohmann::json;

namespace {
// Turns each scene change into a "scene" event. The console owns it and takes it out of the
// runtime before it is destroyed.
class SceneWatch : public System {
public:
    explicit SceneWatch(Console& c) : c_(c) {}
    void SceneChanged() override {
        c_.Emit("scene", {{"name", Runtime::Current().activeScene().name()}});
    }

private:
    Console& c_;
};

// Numbers stay JSON numbers, and everything that is neither int nor float is given as text.
json PrefValue(const PreferenceStore::Entry& e) {
    switch (e.type) {
        case PreferenceStore::Type::Int:
            return e.i;
        case PreferenceStore::Type::Float:
            return e.f;
        default:
            return e.s;
    }
}
}  // namespace

// The host must have been through a successful Init, since its runtime and store are used at once.
// `fps` fixes the step of every plain Frame(): 50 gives 0.02 s.
Console::Console(GameHost& host, std::ostream& events, double fps)
    : host_(host), out_(events), dt_(1.0 / fps) {
    Runtime& rt = host_.rt();
    log::SetConsoleOutput(false);
    // The listeners here capture this console, so each one added needs its removal in the
    // destructor.
    logListener_ = log::AddListener([this](log::Level, std::string_view t) {
        Emit("log", {{"text", std::string(t)}});
    });
    prefListener_ = host_.store().AddWriteListener([this](const PreferenceStore::Entry& e) {
        Emit("pref", {{"key", e.key}, {"value", PrefValue(e)}});
    });
    // This is a single slot, not a list: setting it replaces a listener that was there before. The
    // two below work the same way.
    AnalyticsSink::Of(rt).listener = [this](const AnalyticsSink::Event& e) {
        Emit("analytics", {{"event", e.event}, {"screen", e.screen}, {"recorded", e.recorded}});
    };
    ZorvexAds::Instance().listener = [this](const std::string& call) {
        Emit("ad", {{"call", call}});
    };
    Application::state().listener = [this](const std::string& url) {
        Emit("link", {{"url", url}});
    };
    sceneWatch_ = std::make_unique<SceneWatch>(*this);
    rt.AddSystem(sceneWatch_.get());
    // The host loaded its first scene before the watch existed, so that scene's event is sent by
    // hand.
    Emit("scene", {{"name", rt.activeScene().name()}});
}

// Everything that could still call into this console is unhooked while its members are alive. The
// host is used here, so it must not be destroyed first.
Console::~Console() {
    log::RemoveListener(logListener_);
    host_.store().RemoveWriteListener(prefListener_);
    host_.rt().RemoveSystem(sceneWatch_.get());
    AnalyticsSink::Of(host_.rt()).listener = nullptr;
    ZorvexAds::Instance().listener = nullptr;
    Application::state().listener = nullptr;
}

std::uint64_t Console::frame() const {
    return host_.rt().clock().frame;
}
// The cast comes before the division so that fractions of a second are kept.
double Console::simSeconds() const {
    return static_cast<double>(host_.rt().clock().unscaled) / GameClock::kSecond;
}

void Console::Emit(const std::string& type, json fields) {
    // The time is rounded to milliseconds: 1.23456 s becomes 1235 and then 1.235.
    json j = {
        {"frame", frame()}, {"t", std::round(simSeconds() * 1000.0) / 1000.0}, {"type", type}};
    // The fields are laid over the three standard ones, so an event must not use "frame", "t" or
    // "type" as a field name unless it means to replace them.
    for (auto& [k, v] : fields.items()) j[k] = v;
    // Keys, texts and commands may hold any bytes; the event line stays valid UTF-8 JSON.
    out_ << DumpJson(j) << '\n';
    // Flushed line by line, so that a program reading the events sees each one as it happens.
    out_.flush();
}

void Console::Error(const std::string& text, int line) {
    json f = {{"text", text}};
    // Line numbers start at 1; zero or less means the error belongs to no line, and the field is
    // left out.
    if (line > 0) f["line"] = line;
    Emit("error", f);
}

// The fixed step: the same commands give the same frame times on each run, which a replay depends
// on.
void Console::Frame() {
    Step([this] { host_.Frame(dt_); });
}

// For a front-end that runs in real time: the host limits how far the simulation steps, while its
// clock takes all of the time passed.
void Console::Frame(double seconds) {
    Step([this, seconds] { host_.RealTimeFrame(seconds); });
}

// The order matters: stored effects go in first, then the frame runs and sees them, then the
// clean-up of one-frame input follows. An effect must not add to the list being walked, since
// growing a vector can invalidate the loop over it.
void Console::Step(const std::function<void()>& frame) {
    for (auto& f : beforeFrame_) f();
    beforeFrame_.clear();
    frame();
    for (auto& f : afterFrame_) f();
    afterFrame_.clear();
    // The game's own request is looked at before the time limit, so if both fall on one frame the
    // game's quit is the one reported.
    if (host_.rt().quitRequested() && !quitEmitted_) {
        quitEmitted_ = true;
        quit_ = true;
        Emit("quit");
    }
    // A negative limit means none. The small slack keeps a rounding error in the seconds from
    // costing one more frame. Setting quitEmitted_ as well keeps a later quit from being announced
    // twice.
    if (limit_ >= 0 && !quit_ && simSeconds() >= limit_ - 1e-9) {
        limitReached_ = true;
        quit_ = true;
        quitEmitted_ = true;
        Emit("quit", {{"reason", "max-seconds"}, {"seconds", limit_}});
    }
}

// Stops early once the run is quitting and still returns true, so a wait cut short by a quit does
// not count as a failed command.
bool Console::RunFrames(long long n) {
    for (long long i = 0; i < n && !quit_; ++i) Frame();
    return true;
}

// For a caller that runs the frames itself: the effect is stored and no frame is run here.
// Commands that do not give input are refused, as they act at once or run frames of their own.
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
    // Without clearing the joined parts, Run would come straight back here and never end.
    head.together.clear();
    bool ok = Run(head);
    // Run stands before `ok` so that each part is run even after an earlier one failed. The frame
    // below is run in that case too, with the parts that were accepted.
    for (const auto& part : c.together) ok = Run(part) && ok;
    queueing_ = !outer;
    if (outer) Frame();
    return ok;
}

// The operations index c.args without checking its size, so a command must have passed its own
// check in the table before it gets here.
bool Console::Run(const Command& c) {
    if (!c.together.empty()) return RunInput(c);
    const CommandInfo* info = FindCommand(c.name);
    if (!info) return Fail(c, "not implemented");
    return (this->*info->run)(c);
}

// Returns false so that an operation can report and leave in one statement.
bool Console::Fail(const Command& c, const std::string& why) {
    Error(c.name + ": " + why, c.line);
    return false;
}

// The effect belongs to the frame about to run, hence frame() + 1: input given after frame 120 is
// recorded for 121. onInput has to be told before Frame() moves the count on. The effect may run
// after this call has returned, so it must hold copies of what it needs from the command.
bool Console::Input(const Command& c, std::function<void()> effect) {
    if (onInput) onInput(c, frame() + 1, true);
    beforeFrame_.push_back(std::move(effect));
    if (!queueing_) Frame();
    return true;
}

namespace {
// The result of the parse is not looked at, here or in Int; both count on the command's check
// having accepted the word.
double Num(const std::string& s) {
    double v = 0;
    ParseNumber(s, &v);
    return v;
}
long long Int(const std::string& s) {
    long long v = 0;
    ParseInt(s, &v);
    return v;
}
Vec2 Point(const std::string& x, const std::string& y) {
    return Vec2(static_cast<float>(Num(x)), static_cast<float>(Num(y)));
}
// The active UI element that carries a component of `type`, and the screen point of its centre.
bool ElementWith(Runtime& rt, const std::string& type, Ref<Object>* target, Vec2* at) {
    Object* el = UISystem::Of(rt).FindElementWith(type);
    if (!el) return false;
    *target = Ref<Object>(el);
    *at = UISystem::Of(rt).screenSize * 0.5f;
    if (auto* r = el->GetComponent<RectTransform>())
        *at = UISystem::Of(rt).CanvasToScreen(r->canvasRect().center());
    return true;
}
}  // namespace

bool Console::DoWait(const Command& c) {
    // Rounded to the nearest whole frame: at 50 frames per second 2 s is 100 frames, and 0.005 s
    // is a quarter of a frame and so none.
    return RunFrames(static_cast<long long>(std::llround(Num(c.args[0]) / dt_)));
}

bool Console::DoFrames(const Command& c) {
    return RunFrames(Int(c.args[0]));
}

bool Console::DoUntilScene(const Command& c) {
    Runtime& rt = host_.rt();
    const auto& a = c.args;
    const double limit = a.size() == 2 ? Num(a[1]) : 30;
    const long long frames = static_cast<long long>(std::llround(limit / dt_));
    // The scene is tested before each frame and once more after the last: 30 s at 50 frames per
    // second is at most 1500 frames and 1501 tests. A scene already active costs no frame.
    for (long long k = 0; k <= frames && !quit_; ++k) {
        if (rt.activeScene().name() == a[0]) return true;
        if (k < frames) Frame();
    }
    if (limitReached_) return true;  // the run's own bound ended it, not the scene
    const std::string within = a.size() > 1 ? a[1] : std::string("30");
    return Fail(c, "scene \"" + a[0] + "\" not active within " + within + " s");
}

bool Console::DoTap(const Command& c) {
    Runtime& rt = host_.rt();
    const auto& a = c.args;
    const int arg = a.size() == 2 ? static_cast<int>(Int(a[1])) : ButtonBinding::kNoArg;
    // Checked before anything is stored, so a tap that finds no button uses no frame and is not
    // passed to onInput.
    if (!UISystem::Of(rt).FindButton(a[0], arg))
        return Fail(c, "no active, interactable button bound to " + a[0] +
                           (a.size() == 2 ? " " + a[1] : ""));
    // Copied because the effect may run after the command is gone.
    const std::string op = a[0];
    return Input(
        c, [&rt, op, arg] { rt.PostInput([&rt, op, arg] { UISystem::Of(rt).Press(op, arg); }); });
}

bool Console::DoPointer(const Command& c) {
    Runtime& rt = host_.rt();
    const auto& a = c.args;
    const bool down = a[0] == "down";
    if (a[1] == "at") {
        // At a screen point, as a mouse or a finger gives it: the UI finds what is there.
        const Vec2 p = Point(a[2], a[3]);
        // Without an id the pointer is 0, which leaves touchInUse as it is.
        const int pid = a.size() == 5 ? static_cast<int>(Int(a[4])) : 0;
        return Input(c, [&rt, p, down, pid] {
            rt.PostInput([&rt, p, down, pid] {
                // A finger (pointer 1 and up) brings the touch controls back first.
                if (pid != 0) UISystem::Of(rt).touchInUse = true;
                if (down)
                    UISystem::Of(rt).PointerDown(p, pid);
                else
                    UISystem::Of(rt).PointerUp(p, pid);
            });
        });
    }
    // The element and its centre are found now, and the event is sent straight to that element
    // rather than to whatever lies at the point.
    Ref<Object> target;
    Vec2 at;
    if (!ElementWith(rt, a[1], &target, &at))
        return Fail(c, "no active UI element carries " + a[1]);
    return Input(c, [&rt, target, at, down] {
        rt.PostInput([&rt, target, at, down] {
            // The element may have been destroyed between the command and this moment.
            if (!target) return;
            if (down)
                UISystem::Of(rt).SendDown(*target.get(), at);
            else
                UISystem::Of(rt).SendUp(*target.get(), at);
        });
    });
}

bool Console::DoDrag(const Command& c) {
    Runtime& rt = host_.rt();
    const auto& a = c.args;
    if (a[0] == "at") {
        const Vec2 p = Point(a[1], a[2]);
        const Vec2 d = Point(a[3], a[4]);
        const int pid = a.size() == 6 ? static_cast<int>(Int(a[5])) : 0;
        return Input(c, [&rt, p, d, pid] {
            rt.PostInput([&rt, p, d, pid] { UISystem::Of(rt).Drag(p, d, pid); });
        });
    }
    Ref<Object> target;
    Vec2 at;
    if (!ElementWith(rt, a[0], &target, &at))
        return Fail(c, "no active UI element carries " + a[0]);
    const Vec2 d = Point(a[1], a[2]);
    return Input(c, [&rt, target, at, d] {
        rt.PostInput([&rt, target, at, d] {
            // The drag is reported at its end point: from a centre of (400, 300) a drag by (50, 0)
            // gives the position (450, 300).
            if (target) UISystem::Of(rt).SendDrag(*target.get(), at + d, d);
        });
    });
}

bool Console::DoTouch(const Command& c) {
    Runtime& rt = host_.rt();
    const Vec2 at =
        c.args.size() == 2 ? Point(c.args[0], c.args[1]) : UISystem::Of(rt).screenSize * 0.5f;
    // Must be stored before Input, which normally runs the frame itself; added afterwards, the
    // release would wait for the following frame. The pointer keeps its position and is only let
    // go.
    afterFrame_.push_back([&rt] {
        InputState::Of(rt).SetTouch(false, {});
        InputState::Of(rt).SetPointer(InputState::Of(rt).pointer(), false);
    });
    return Input(c, [&rt, at] {
        UISystem::Of(rt).touchInUse = true;
        InputState::Of(rt).SetTouch(true, at);
        InputState::Of(rt).SetPointer(at, true);
    });
}

bool Console::DoMouse(const Command& c) {
    Runtime& rt = host_.rt();
    const Vec2 p = Point(c.args[0], c.args[1]);
    const bool down = c.args[2] == "down";
    return Input(c, [&rt, p, down] {
        // The mouse, axis, hold and press commands turn touch mode off; finger and touch turn it
        // on.
        UISystem::Of(rt).touchInUse = false;
        InputState::Of(rt).SetPointer(p, down);
    });
}

bool Console::DoFinger(const Command& c) {
    Runtime& rt = host_.rt();
    // Lifts the finger where it last was. Unlike touch, a finger put down by this command is not
    // lifted after the frame.
    if (c.args[0] == "up")
        return Input(
            c, [&rt] { InputState::Of(rt).SetTouch(false, InputState::Of(rt).touch().position); });
    const Vec2 p = Point(c.args[0], c.args[1]);
    return Input(c, [&rt, p] {
        UISystem::Of(rt).touchInUse = true;
        InputState::Of(rt).SetTouch(true, p);
    });
}

bool Console::DoScreen(const Command& c) {
    Runtime& rt = host_.rt();
    const Vec2 size = Point(c.args[0], c.args[1]);
    // The size changes only when the frame starts, so a bare touch joined to this command on one
    // line still takes the centre of the old size.
    return Input(c, [&rt, size] { UISystem::Of(rt).screenSize = size; });
}

bool Console::DoStore(const Command&) {
    return true;
}  // read before the run starts (see the run line)

bool Console::DoAxis(const Command& c) {
    Runtime& rt = host_.rt();
    const std::string n = c.args[0];
    const float v = static_cast<float>(Num(c.args[1]));
    return Input(c, [&rt, n, v] {
        UISystem::Of(rt).touchInUse = false;  // keys, a pad, or a player's script
        InputState::Of(rt).SetAxis(n, v);
    });
}

bool Console::DoHold(const Command& c) {
    Runtime& rt = host_.rt();
    const std::string n = c.args[0];
    // One operation serves both hold and release.
    const bool held = c.name == "hold";
    return Input(c, [&rt, n, held] {
        UISystem::Of(rt).touchInUse = false;
        InputState::Of(rt).SetButton(n, held);
    });
}

bool Console::DoPress(const Command& c) {
    Runtime& rt = host_.rt();
    const std::string n = c.args[0];
    return Input(c, [&rt, n] {
        UISystem::Of(rt).touchInUse = false;
        InputState::Of(rt).PressButton(n);
    });
}

bool Console::DoClock(const Command& c) {
    TrustedClock& clock = host_.clock();
    const auto& a = c.args;
    if (a[0] == "set") {
        std::string why;
        auto utc = GameHost::LocalToUtc(a[1], &why);
        // A bad date is refused before a frame is used. The check is the same one the --clock
        // option goes through.
        if (!utc) return Fail(c, "bad date-time " + a[1] + ": " + why);
        const auto t = *utc;
        return Input(c, [&clock, t] { clock.Set(t); });
    }
    // Hours become seconds: "+24" advances by 86400 s and "-1" by -3600 s.
    const double hours = Num(a[0]);
    if (!clock.CanAdvance(std::chrono::duration<double>(hours * 3600.0)))
        return Fail(c, a[0] + " hours would move it outside the times it can hold (" +
                           TrustedClock::Range() + ")");
    return Input(c,
                 [&clock, hours] { clock.Advance(std::chrono::duration<double>(hours * 3600.0)); });
}

bool Console::DoPref(const Command& c) {
    PreferenceStore& s = host_.store();
    const auto& a = c.args;
    if (a[0] == "get") {
        // A key the store does not hold is reported as null, not as an error.
        json v = nullptr;
        if (auto t = s.TypeOf(a[1])) {
            if (*t == PreferenceStore::Type::Int)
                v = s.GetInt(a[1]);
            else if (*t == PreferenceStore::Type::Float)
                v = s.GetFloat(a[1]);
            else
                v = s.GetString(a[1]);
        }
        Emit("inspect", {{"path", "pref get " + a[1]}, {"value", v}});
        return true;
    }
    bool ok = false;
    if (a[2] == "int")
        ok = s.SetInt(a[1], static_cast<int>(Int(a[3])));
    else if (a[2] == "float")
        ok = s.SetFloat(a[1], static_cast<float>(Num(a[3])));
    else
        ok = s.SetString(a[1], a[3]);
    if (!ok) return Fail(c, "the store refused the write of " + a[1]);
    // The write has already been made and no frame is run for it, hence the false where Input
    // passes true. A refused write returns above and is not passed on.
    if (onInput) onInput(c, frame() + 1, false);
    return true;
}

bool Console::DoPrefs(const Command&) {
    json all = json::object();
    for (auto& e : host_.store().All()) all[e.key] = PrefValue(e);
    Emit("inspect", {{"path", "prefs"}, {"value", all}});
    return true;
}

bool Console::DoInspect(const Command& c) {
    json v;
    std::string err;
    if (!console::Inspect(host_.rt(), roots_, c.args[0], &v, &err))
        return Fail(c, c.args[0] + ": " + err);
    Emit("inspect", {{"path", c.args[0]}, {"value", v}});
    return true;
}

bool Console::DoSet(const Command& c) {
    std::string err;
    if (!console::SetValue(host_.rt(), roots_, c.args[0], c.args[1], &err))
        return Fail(c, c.args[0] + ": " + err);
    // As with pref, the value is changed at once and no frame follows.
    if (onInput) onInput(c, frame() + 1, false);
    return true;
}

bool Console::DoLoad(const Command& c) {
    Runtime& rt = host_.rt();
    // An unknown scene name is refused here, before a frame is used; the load itself is left to
    // the frame's effect.
    if (rt.buildIndexOf(c.args[0]) < 0)
        return Fail(c, "no scene \"" + c.args[0] + "\" in the build");
    const std::string n = c.args[0];
    return Input(c, [&rt, n] { rt.LoadScene(n); });
}

bool Console::DoScene(const Command&) {
    Emit("inspect", {{"path", "scene"}, {"value", host_.rt().activeScene().name()}});
    return true;
}

bool Console::DoQuit(const Command&) {
    quit_ = true;
    // The game or the time limit may have announced the end already, and the quit event is sent
    // once.
    if (!quitEmitted_) {
        quitEmitted_ = true;
        Emit("quit");
    }
    return true;
}

bool Console::DoState(const Command& c) {
    // The front-end may leave this hook unset, and calling an empty std::function would throw.
    if (!state) return Fail(c, "no state digest in this build");
    Emit("inspect", {{"path", "state"}, {"value", state()}});
    return true;
}

// Shared ending of kill, hurt and goto, whose hooks have already acted by now. A failure uses no
// frame; a success is passed on with the number of the frame that follows, so onInput must come
// before Frame().
bool Console::AfterHook(const Command& c, bool ok, const std::string& error) {
    if (!ok) return Fail(c, error);
    if (onInput) onInput(c, frame() + 1, true);
    Frame();  // the damage and its consequences show in the next frame
    return true;
}

bool Console::DoBind(const Command& c) {
    if (!bind) return Fail(c, "not available in this build");
    std::string err;
    // Refused before its frame when nothing waits for a key, as a tap on no button is.
    if (!bind("", &err)) return Fail(c, err);
    const std::string key = c.args[0];
    // The effect gets its own copy of the hook and does not depend on the member still being set
    // when it runs.
    auto hook = bind;
    return Input(c, [this, hook, key] {
        host_.rt().PostInput([hook, key] {
            std::string ignored;
            hook(key, &ignored);
        });
    });
}

bool Console::DoKill(const Command& c) {
    std::string err;
    if (!kill) err = "not available in this build";
    // The test of the hook comes first, so an unset one is not called and the message above is
    // what gets reported. The count is 1 when the command gives none.
    const bool ok =
        kill && kill(c.args[0], c.args.size() == 2 ? static_cast<int>(Int(c.args[1])) : 1, &err);
    return AfterHook(c, ok, err);
}

bool Console::DoHurt(const Command& c) {
    std::string err;
    if (!hurt) err = "not available in this build";
    const bool ok = hurt && hurt(static_cast<int>(Int(c.args[0])), &err);
    return AfterHook(c, ok, err);
}

bool Console::DoGoto(const Command& c) {
    std::string err;
    if (!goTo) err = "not available in this build";
    const bool ok = goTo && goTo(c.args[0], &err);
    return AfterHook(c, ok, err);
}

namespace {
// The up-front answer as --consent and the run line spell it; empty: none given.
std::string ConsentName(const std::optional<int>& consent) {
    // A value other than the two answers also gives an empty name.
    if (!consent) return {};
    if (*consent == keys::consent::Allowed) return "allow";
    if (*consent == keys::consent::Declined) return "decline";
    return {};
}
}  // namespace

// All values are text, spelt as on a run line, because CheckRun compares them as strings. The
// garage is the variant in use after the settings were read, not the bare option. Rounding 1 / dt_
// gives back the whole number of frames per second, without a trace of the division.
std::map<std::string, std::string> Console::RunSettings() const {
    return {{"version", SKYSHIFT_VERSION},
            {"seed", std::to_string(host_.options().seed)},
            {"clock", host_.options().clock.value_or("")},
            {"garage", host_.garageVariant()},
            {"fps", std::to_string(std::lround(1.0 / dt_))},
            {"scene", host_.options().startScene},
            {"consent", ConsentName(host_.options().consent)}};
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
            // The store this run started from: an answer given with --consent is on the run line.
            if (want == "fresh" && !host_.startStore().empty()) {
                Error(
                    "run: the recording started from a fresh store; this run's store already "
                    "holds " +
                        std::to_string(host_.startStore().size()) + " keys",
                    c.line);
                ok = false;
            }
            if (want == "listed" && host_.options().store) {
                Error(
                    "run: the recording lists the store it started from, and a replay starts from "
                    "that "
                    "list; leave out --store",
                    c.line);
                ok = false;
            }
            continue;
        }
        const auto it = have.find(key);
        // The comparison is of text, so "seed=1" and "seed=01" count as different.
        if (it == have.end() || it->second == want) continue;
        Error("run: recorded with " + key + " " + (want.empty() ? "(none)" : want) +
                  ", this run has " + (it->second.empty() ? "(none)" : it->second) +
                  "; the replay will differ",
              c.line);
        // The loop goes on, so each difference is reported and not just the first.
        ok = false;
    }
    return ok;
}

// Returns 0 when all went well, 1 when a command failed, 2 when a line could not be parsed and 3
// when the time limit ended the run.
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
            // No command and no message means the line holds nothing to run, which is not an
            // error.
            if (!ParseLine(text, n, &err) && !err.empty()) {
                Error(err, n);
                bad = true;
            }
            lines.emplace_back(text, n);
        }
        // The whole input is read and checked before any of it runs, so one bad line means that
        // nothing is done to the game.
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
    // quit_ is tested first, so no further line is waited for once the run has ended.
    while (!quit_ && std::getline(in, text)) {
        ++n;
        std::string err;
        auto c = ParseLine(text, n, &err);
        if (!c) {
            if (!err.empty()) {
                Error(err, n);
                // A bad line does not stop the stream in this mode. It raises the status to 2, and
                // a later failed command does not lower it to 1.
                status = 2;
            }
            continue;
        }
        if (!Run(*c) && status == 0) status = 1;
    }
    // Reaching the limit takes precedence over an earlier failure in the status.
    return limitReached_ ? 3 : status;
}

}  // namespace skyshift::console
