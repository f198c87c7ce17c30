#pragma once
// `skyshift sim`: the game without a window, stepped at a fixed frame time as fast as the CPU
// allows, driven by commands (docs/console.md) and writing an event log of JSON lines.
#include <cstdio>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "app/GameHost.h"
#include "app/console/Inspect.h"
#include "app/console/Script.h"

namespace skyshift::console {

class Console {
public:
    Console(GameHost& host, std::ostream& events, double fps);
    ~Console();

    // Runs one command (the frames it asks for included). False when it failed; the reason is
    // written as an error event.
    bool Run(const Command& c);
    // Runs every line of a stream. Returns the exit status: 0 all went well, 1 a command failed,
    // 2 a line was not a command. `validateFirst` (a script file) checks every line before running
    // any.
    int RunStream(std::istream& in, bool validateFirst);

    // Gives an input command (IsFrameInput) to the next frame without running it: a front-end that
    // steps frames itself (the window) queues what happened since the last frame, then calls Frame.
    // False when it failed (an error event says why).
    bool Queue(const Command& c);
    void Frame();  // one frame of the console's frame time, with the queued input
    // One frame of the window's real frame time: the clock moves by all of it, the game by at
    // most GameHost::kMaxRealTimeStep.
    void Frame(double seconds);
    void Emit(const std::string& type, nlohmann::json fields = nlohmann::json::object());
    void Error(const std::string& text, int line = 0);
    bool quit() const { return quit_; }
    // A bound on simulated time: once reached, the run stops (a `quit` event with the reason) and
    // RunStream returns 3. Negative: no bound.
    void SetTimeLimit(double seconds) { limit_ = seconds; }
    bool limitReached() const { return limitReached_; }
    double simSeconds() const;
    StateRoots& roots() { return roots_; }
    // Game hooks for kill / hurt / goto (set by the game's front-end glue).
    std::function<bool(const std::string& tag, int n, std::string* error)> kill;
    std::function<bool(int amount, std::string* error)> hurt;
    std::function<bool(const std::string& tag, std::string* error)> goTo;
    std::function<nlohmann::json()> state;
    // The key or pad button pressed for a binding the options screen waits for.
    std::function<bool(const std::string& key, std::string* error)> bind;
    // Input recorder (replays): sees every command that changes the run, with the frame it takes
    // effect in. `ranFrame` is false for the commands that act between frames (`set`, `pref set`),
    // which take effect before that frame.
    std::function<void(const Command&, std::uint64_t frame, bool ranFrame)> onInput;
    std::uint64_t frame() const;
    // What a recording's `run` line holds: version, seed, clock, garage, fps, the start scene.
    std::map<std::string, std::string> RunSettings() const;

private:
    // One frame around `frame`: the queued input before it, the end checks after it.
    void Step(const std::function<void()>& frame);
    // The command table (Commands.cpp) names the operation that runs each command.
    friend const std::vector<CommandInfo>& Commands();
    bool DoWait(const Command& c);
    bool DoFrames(const Command& c);
    bool DoUntilScene(const Command& c);
    bool DoTap(const Command& c);
    bool DoPointer(const Command& c);
    bool DoDrag(const Command& c);
    bool DoMouse(const Command& c);
    bool DoFinger(const Command& c);
    bool DoScreen(const Command& c);
    bool DoTouch(const Command& c);
    bool DoAxis(const Command& c);
    bool DoHold(const Command& c);  // hold and release
    bool DoPress(const Command& c);
    bool DoClock(const Command& c);
    bool DoPref(const Command& c);
    bool DoPrefs(const Command& c);
    bool DoInspect(const Command& c);
    bool DoSet(const Command& c);
    bool DoLoad(const Command& c);
    bool DoScene(const Command& c);
    bool DoQuit(const Command& c);
    bool DoKill(const Command& c);
    bool DoBind(const Command& c);
    bool DoHurt(const Command& c);
    bool DoGoto(const Command& c);
    bool DoState(const Command& c);
    bool DoStore(const Command& c);
    bool CheckRun(const Command& c);

    // An input command's effect, given to the next frame (which it runs unless queueing).
    bool Input(const Command& c, std::function<void()> effect);
    // kill, hurt and goto: the game hook's result, then the frame that shows it.
    bool AfterHook(const Command& c, bool ok, const std::string& error);
    bool Fail(const Command& c, const std::string& why);
    bool RunFrames(long long n);
    bool RunInput(const Command& c);
    bool Inspecting(const std::string& path, const nlohmann::json& value);
    GameHost& host_;
    std::ostream& out_;
    double dt_;
    bool quit_ = false;
    bool quitEmitted_ = false;
    double limit_ = -1;
    bool limitReached_ = false;
    bool queueing_ = false;  // input commands queue their frame instead of running it
    StateRoots roots_;
    int logListener_ = 0;
    int prefListener_ = 0;
    std::unique_ptr<sky::System> sceneWatch_;
    std::vector<std::function<void()>> beforeFrame_;
    std::vector<std::function<void()>> afterFrame_;
};

}  // namespace skyshift::console
