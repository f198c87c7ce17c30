#include "app/window/Window.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <stb/stb_image_write.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/GameGlue.h"
#include "app/GameHost.h"
#include "app/console/Console.h"
#include "app/console/Inspect.h"
#include "app/console/Recorder.h"
#include "app/window/Renderer.h"
#include "app/window/Sound.h"
#include "platform/core/SceneLoader.h"
#include "platform/input/Input.h"
#include "platform/services/Services.h"
#include "platform/ui/Gui.h"
#include "platform/ui/UISystem.h"

namespace skyshift::window {

using namespace sky;

bool DisplayAvailable() {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    const char* v = std::getenv("SDL_VIDEODRIVER");
    return (d && *d) || (w && *w) || (v && std::string(v) == "offscreen");
}

namespace {

// A control name fed by keys: each key adds +1 or -1 to an axis, or holds a button.
struct KeyBinding {
    std::string control;
    float value;  // axis contribution; 0 = a button
};

// Bindings from the settings' "bindings" object: "Name+" / "Name-" list the keys of an axis'
// two directions, "Name" the keys of a button, "operations" keys that press a screen button
// by the operation it is bound to. A malformed entry is reported and skipped.
void ReadBindings(const std::string& rawSettings, std::map<std::string, std::vector<KeyBinding>>& keys,
                  std::map<std::string, std::vector<std::string>>& opKeys) {
    nlohmann::json all;
    try {
        all = nlohmann::json::parse(rawSettings);
    } catch (const std::exception&) {
        return;
    }
    if (!all.contains("bindings") || !all["bindings"].is_object()) return;
    for (auto& [name, list] : all["bindings"].items()) {
        if (name == "comment") continue;
        if (name == "operations") {
            if (!list.is_object()) continue;
            for (auto& [key, ops] : list.items()) {
                if (!ops.is_array()) continue;
                for (auto& op : ops)
                    if (op.is_string()) opKeys[key].push_back(op.get<std::string>());
            }
            continue;
        }
        if (!list.is_array()) {
            sky::log::Warn("settings: bindings.{} should be a list of key names", name);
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
                sky::log::Warn("settings: bindings.{}: {} is not a key name", name, k.dump());
                continue;
            }
            keys[k.get<std::string>()].push_back({control, value});
        }
    }
}

struct Options {
    HostOptions host;
    std::string screenshot;
    int frames = 0;  // 0: until the window closes (a screenshot or a measurement: 120)
    std::string script;
    std::string record;
    std::string events;
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool measure = false;
};

int Usage(const std::string& why) {
    std::cerr << "skyshift: " << why << "\n"
              << "usage: skyshift [--store PATH] [--scene NAME] [--garage browse|custom] [--clock T] [--seed N]\n"
                 "                [--size WxH] [--fullscreen] [--screenshot FILE] [--frames N] [--script FILE] [--measure]\n"
                 "                [--record FILE] [--events FILE]\n";
    return 2;
}

void WritePng(const std::string& file, int w, int h) {
    std::vector<unsigned char> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    std::vector<unsigned char> flipped(px.size());
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::copy_n(px.data() + static_cast<std::size_t>(h - 1 - y) * row, row, flipped.data() + static_cast<std::size_t>(y) * row);
    stbi_write_png(file.c_str(), w, h, 4, flipped.data(), static_cast<int>(row));
}

// A recording steps the game at this frame rate, as `skyshift sim` does by default.
constexpr double kRecordFps = 60;

// A number for a command: at most three decimals, no trailing zeros. The game gets the value the
// text says, so a replay of the text gives the same.
std::string Num(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0" || s.empty()) s = "0";
    return s;
}

// The window's input as console commands. Held state (controls, the pointer, the screen size) is
// sent when it changes; events are sent as they come.
class InputFeed {
public:
    explicit InputFeed(console::Console& con) : con_(con) {}
    void Send(std::string name, std::vector<std::string> args) {
        con_.Queue(console::Command{std::move(name), std::move(args), 0, {}});
    }
    void Axis(const std::string& name, float value) {
        const std::string v = Num(value);
        auto [it, added] = axes_.try_emplace(name, "0");
        if (it->second == v) return;
        it->second = v;
        Send("axis", {name, v});
    }
    void Button(const std::string& name, bool held) {
        bool& was = buttons_[name];
        if (was == held) return;
        was = held;
        Send(held ? "hold" : "release", {name});
    }
    void Mouse(Vec2 at, bool down) {
        std::vector<std::string> args{Num(at.x), Num(at.y), down ? "down" : "up"};
        if (args == mouse_) return;
        mouse_ = args;
        Send("mouse", std::move(args));
    }
    void Screen(int w, int h) {
        if (w == w_ && h == h_) return;
        w_ = w;
        h_ = h;
        Send("screen", {std::to_string(w), std::to_string(h)});
    }

private:
    console::Console& con_;
    std::map<std::string, std::string> axes_;
    std::map<std::string, bool> buttons_;
    std::vector<std::string> mouse_{"0", "0", "up"};
    int w_ = 0, h_ = 0;
};

void Inspector(GameHost& game, Object*& selected) {
    Runtime& rt = game.rt();
    ImGui::SetNextWindowSize(ImVec2(520, 640), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Inspector (F1)")) {
        ImGui::End();
        return;
    }
    if (ImGui::CollapsingHeader("Scene", ImGuiTreeNodeFlags_DefaultOpen)) {
        auto walk = [&](auto& self, Object& o) -> void {
            ImGuiTreeNodeFlags f = ImGuiTreeNodeFlags_OpenOnArrow | (o.children().empty() ? ImGuiTreeNodeFlags_Leaf : 0);
            if (&o == selected) f |= ImGuiTreeNodeFlags_Selected;
            const std::string label = o.name() + (o.activeInHierarchy() ? "" : " (inactive)") + "##" + o.path();
            const bool open = ImGui::TreeNodeEx(label.c_str(), f);
            if (ImGui::IsItemClicked()) selected = &o;
            if (open) {
                for (auto& c : o.children()) self(self, *c);
                ImGui::TreePop();
            }
        };
        for (auto& r : rt.activeScene().roots()) walk(walk, *r);
        for (auto& r : rt.persistentScene().roots()) walk(walk, *r);
    }
    if (selected && ImGui::CollapsingHeader("Selected", ImGuiTreeNodeFlags_DefaultOpen)) {
        const std::string text = console::ObjectToJson(*selected).dump(2);
        ImGui::TextUnformatted(text.c_str());
    }
    if (ImGui::CollapsingHeader("Game state")) {
        for (auto& [name, visit] : GameStateRoots()) {
            const std::string text = name + " " + VisitToJson(visit, rt).dump(2);
            ImGui::TextUnformatted(text.c_str());
        }
    }
    if (ImGui::CollapsingHeader("Store")) {
        for (auto& e : game.store().All()) {
            std::string v = e.type == PreferenceStore::Type::Int ? std::to_string(e.i)
                            : e.type == PreferenceStore::Type::Float ? std::to_string(e.f) : "\"" + e.s + "\"";
            ImGui::Text("%s = %s", e.key.c_str(), v.c_str());
        }
    }
    ImGui::End();
}

}  // namespace

int Run(int argc, char** argv) {
    Options o;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--store") o.host.store = next();
        else if (a == "--scene") o.host.startScene = next();
        else if (a == "--garage") o.host.garage = next();
        else if (a == "--clock") o.host.clock = next();
        else if (a == "--seed") o.host.seed = std::strtoull(next().c_str(), nullptr, 10);
        else if (a == "--screenshot") o.screenshot = next();
        else if (a == "--frames") o.frames = std::atoi(next().c_str());
        else if (a == "--script") o.script = next();
        else if (a == "--record") o.record = next();
        else if (a == "--events") o.events = next();
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--measure") o.measure = true;
        else if (a == "--size") {
            const std::string s = next();
            if (std::sscanf(s.c_str(), "%dx%d", &o.width, &o.height) != 2) return Usage("--size needs WxH");
        } else return Usage("unknown option " + a);
    }
    if (o.frames < 0) return Usage("--frames needs a count");
    if (o.frames == 0 && (!o.screenshot.empty() || o.measure)) o.frames = 120;
    if (!o.record.empty() && !o.screenshot.empty()) return Usage("--record plays at the player's pace: no --screenshot with it");
    if (!o.host.store && o.screenshot.empty()) o.host.store = PreferenceStore::DefaultPath();
    // A recording starts from a clock its replay can name.
    if (!o.record.empty() && !o.host.clock) o.host.clock = GameHost::LocalNow();
    o.host.analyticsFile = o.screenshot.empty();

    GameHost game;
    std::string err;
    if (!game.Init(o.host, &err)) {
        std::cerr << "skyshift: " << err << "\n";
        return 1;
    }
    Runtime& rt = game.rt();
    Settings& settings = Settings::Of(rt);
    if (o.screenshot.empty()) {
        o.width = static_cast<int>(settings.Number("window.width", o.width));
        o.height = static_cast<int>(settings.Number("window.height", o.height));
        o.fullscreen = o.fullscreen || settings.Flag("window.fullscreen", false);
    }
    const bool invertPitch = settings.Flag("invertPitch", false);
    const bool pauseOnFocusLoss = settings.Flag("pauseOnFocusLoss", true);
    Application::state().launchOpener = o.screenshot.empty();

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        std::cerr << "skyshift: no window: " << SDL_GetError() << "\n";
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* win = SDL_CreateWindow("skyshift", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!win) {
        std::cerr << "skyshift: no window: " << SDL_GetError() << "\n";
        return 1;
    }
    SDL_GLContext gl = SDL_GL_CreateContext(win);
    if (!gl) {
        std::cerr << "skyshift: no OpenGL 3.3 context: " << SDL_GetError() << "\n";
        return 1;
    }
    SDL_GL_SetSwapInterval(o.screenshot.empty() && !o.measure ? 1 : 0);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    // Latin text plus the arrows and symbols the screens use (stars, hearts, arrows).
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x2190, 0x21FF, 0x25A0, 0x25FF, 0x2600, 0x26FF, 0x2700, 0x27BF, 0};
    if (std::ifstream("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"))
        io.Fonts->AddFontFromFileTTF("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 40.f, nullptr, ranges);
    ImGui_ImplSDL2_InitForOpenGL(win, gl);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    Renderer renderer;
    if (!renderer.Init(&err)) {
        std::cerr << "skyshift: renderer: " << err << "\n";
        return 1;
    }
    Sound sound;
    if (o.screenshot.empty() && sound.Open()) sound.Attach(rt, static_cast<float>(settings.Number("volume", 1)));

    // Every input of the window reaches the game as a console command, the ones a script gives,
    // so a recording of them replays in `skyshift sim` to the same state.
    std::ofstream eventFile;
    if (!o.events.empty()) {
        eventFile.open(o.events);
        if (!eventFile) {
            std::cerr << "skyshift: cannot write " << o.events << "\n";
            return 2;
        }
    }
    std::ostream nowhere(nullptr);
    console::Console con(game, o.events.empty() ? nowhere : eventFile, kRecordFps);
    AttachGame(con, game);
    log::SetConsoleOutput(true);  // the console's log events go to its file; the player sees them too
    console::Recorder recorder;
    const bool recording = !o.record.empty();
    if (recording) {
        if (!recorder.Open(o.record, &err)) {
            std::cerr << "skyshift: " << err << "\n";
            return 2;
        }
        recorder.Attach(con, game.startStore());
    }
    // A script first (screenshots of a given moment).
    if (!o.script.empty()) {
        std::ifstream in(o.script);
        if (!in) {
            std::cerr << "skyshift: cannot read " << o.script << "\n";
            return 2;
        }
        con.RunStream(in, true);
    }
    InputFeed feed(con);

    std::map<std::string, std::vector<KeyBinding>> keys;
    std::map<std::string, std::vector<std::string>> opKeys;
    ReadBindings(settings.raw, keys, opKeys);
    std::map<SDL_JoystickID, SDL_GameController*> pads;
    UISystem& ui = UISystem::Of(rt);
    // The first of a key's operations that a shown, interactable button is bound to.
    auto pressFirst = [&](const std::vector<std::string>& ops) {
        for (auto& op : ops)
            if (ui.FindButton(op)) {
                feed.Send("tap", {op});
                return;
            }
    };
    bool running = true, showInspector = false;
    Object* selected = nullptr;
    Vec2 mouse{0, 0}, mouseDelta{0, 0};
    bool leftDown = false, rightDown = false;
    std::vector<double> frameTimes;
    auto last = std::chrono::steady_clock::now();
    double behind = 0;  // recording: real time not yet stepped
    int frame = 0;
    while (running) {
        mouseDelta = {0, 0};
        int fw = 0, fh = 0;
        SDL_GL_GetDrawableSize(win, &fw, &fh);
        feed.Screen(fw, fh);
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            ImGui_ImplSDL2_ProcessEvent(&e);
            int ww = 0, wh = 0;
            SDL_GetWindowSize(win, &ww, &wh);
            const float sx = ww ? static_cast<float>(fw) / ww : 1.f, sy = wh ? static_cast<float>(fh) / wh : 1.f;
            switch (e.type) {
                case SDL_QUIT: running = false; break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && pauseOnFocusLoss && o.screenshot.empty())
                        pressFirst({"PT07GamePlay.Pause"});
                    break;
                case SDL_MOUSEMOTION:
                    mouse = Vec2(static_cast<float>(e.motion.x) * sx, static_cast<float>(e.motion.y) * sy);
                    mouseDelta += Vec2(static_cast<float>(e.motion.xrel) * sx, static_cast<float>(e.motion.yrel) * sy);
                    if (leftDown && !io.WantCaptureMouse)
                        feed.Send("drag", {"at", Num(mouse.x), Num(mouse.y), Num(e.motion.xrel * sx), Num(e.motion.yrel * sy)});
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP: {
                    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                    mouse = Vec2(static_cast<float>(e.button.x) * sx, static_cast<float>(e.button.y) * sy);
                    if (e.button.button == SDL_BUTTON_LEFT && !io.WantCaptureMouse) {
                        leftDown = down;
                        feed.Send("pointer", {down ? "down" : "up", "at", Num(mouse.x), Num(mouse.y)});
                    }
                    if (e.button.button == SDL_BUTTON_RIGHT) rightDown = down;
                    break;
                }
                case SDL_FINGERDOWN:
                case SDL_FINGERUP:
                case SDL_FINGERMOTION: {
                    // Fingers are pointer 1 (the mouse is 0).
                    const std::string x = Num(e.tfinger.x * static_cast<float>(fw)), y = Num(e.tfinger.y * static_cast<float>(fh));
                    if (e.type == SDL_FINGERDOWN) feed.Send("pointer", {"down", "at", x, y, "1"});
                    else if (e.type == SDL_FINGERUP) feed.Send("pointer", {"up", "at", x, y, "1"});
                    else feed.Send("drag", {"at", x, y, Num(e.tfinger.dx * fw), Num(e.tfinger.dy * fh), "1"});
                    if (e.type == SDL_FINGERUP) feed.Send("finger", {"up"});
                    else feed.Send("finger", {x, y});
                    break;
                }
                case SDL_KEYDOWN:
                    if (e.key.repeat) break;
                    if (e.key.keysym.sym == SDLK_F1) showInspector = !showInspector;
                    if (auto it = opKeys.find(SDL_GetKeyName(e.key.keysym.sym)); it != opKeys.end()) pressFirst(it->second);
                    break;
                case SDL_CONTROLLERDEVICEADDED:
                    if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
                        pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
                    break;
                case SDL_CONTROLLERDEVICEREMOVED:
                    if (auto it = pads.find(e.cdevice.which); it != pads.end()) {
                        SDL_GameControllerClose(it->second);
                        pads.erase(it);
                    }
                    break;
                default: break;
            }
        }
        // Keyboard and gamepad to the on-screen control names.
        std::map<std::string, float> axes{{"Horizontal", 0}, {"Vertical", 0}, {"Mouse X", 0}, {"Mouse Y", 0}};
        std::map<std::string, bool> buttons{{"Forward", false}, {"Fire1", false}, {"Fire2", false}, {"C", false}, {"Submit", false}};
        const Uint8* ks = SDL_GetKeyboardState(nullptr);
        if (!io.WantCaptureKeyboard)
            for (auto& [name, list] : keys) {
                const SDL_Scancode sc = SDL_GetScancodeFromName(name.c_str());
                if (sc == SDL_SCANCODE_UNKNOWN || !ks[sc]) continue;
                for (auto& b : list) {
                    if (b.value != 0) axes[b.control] += b.value;
                    else buttons[b.control] = true;
                }
            }
        for (auto& entry : pads) {
            SDL_GameController* pad = entry.second;
            auto ax = [&](SDL_GameControllerAxis a) {
                const float v = SDL_GameControllerGetAxis(pad, a) / 32767.f;
                return std::abs(v) < 0.15f ? 0.f : v;
            };
            axes["Horizontal"] += ax(SDL_CONTROLLER_AXIS_LEFTX);
            axes["Mouse X"] += ax(SDL_CONTROLLER_AXIS_LEFTX) + ax(SDL_CONTROLLER_AXIS_RIGHTX);
            axes["Vertical"] -= ax(SDL_CONTROLLER_AXIS_LEFTY);
            axes["Mouse Y"] -= ax(SDL_CONTROLLER_AXIS_LEFTY) + ax(SDL_CONTROLLER_AXIS_RIGHTY);
            buttons["Forward"] = buttons["Forward"] || ax(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 0.3f;
            buttons["Fire1"] = buttons["Fire1"] || SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A);
            buttons["Fire2"] = buttons["Fire2"] || SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_B);
            buttons["C"] = buttons["C"] || SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_Y);
        }
        if (rightDown) {
            axes["Mouse X"] += mouseDelta.x / 20.f;
            axes["Mouse Y"] -= mouseDelta.y / 20.f;
        }
        if (invertPitch) axes["Mouse Y"] = -axes["Mouse Y"];
        for (auto& [n, v] : axes) feed.Axis(n, std::clamp(v, -1.f, 1.f));
        for (auto& [n, held] : buttons) feed.Button(n, held);
        feed.Mouse(mouse, leftDown);

        auto now = std::chrono::steady_clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (!o.screenshot.empty()) dt = 1.0 / 60;
        if (o.measure && frame > 0) frameTimes.push_back(dt * 1000.0);
        dt = std::min(dt, 0.1);
        if (recording) {
            // The console's fixed frames, as many as the real time asks for: the replay steps the
            // very same frames. Input waits for the next of them.
            behind += dt;
            while (behind >= 1.0 / kRecordFps && !con.quit()) {
                con.Frame();
                behind -= 1.0 / kRecordFps;
            }
        } else {
            con.Frame(dt);
        }
        sound.Update(rt);
        if (rt.quitRequested() || con.quit()) running = false;

        renderer.DrawScene(rt, fw, fh, static_cast<float>(dt));
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        renderer.DrawUi(rt, fw, fh);
        if (showInspector) Inspector(game, selected);
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        ++frame;
        if (o.frames > 0 && frame >= o.frames) {
            if (!o.screenshot.empty()) WritePng(o.screenshot, fw, fh);
            running = false;
        }
        SDL_GL_SwapWindow(win);
    }
    if (o.measure && !frameTimes.empty()) {
        std::sort(frameTimes.begin(), frameTimes.end());
        std::cout << "frames " << frameTimes.size() << " median_ms " << frameTimes[frameTimes.size() / 2] << " p99_ms "
                  << frameTimes[std::min(frameTimes.size() - 1, frameTimes.size() * 99 / 100)] << "\n";
    }
    if (recording) {
        // The recording ends with the state digest, and so does this run's event file.
        recorder.Finish();
        con.Run(console::Command{"state", {}, 0});
        std::cerr << "skyshift: recorded " << con.frame() << " frames to " << o.record
                  << " (replay: skyshift sim --script " << o.record << ")\n";
    }
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}

}  // namespace skyshift::window
