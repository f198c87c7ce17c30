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
    int frames = 120;
    std::string script;
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool measure = false;
};

int Usage(const std::string& why) {
    std::cerr << "skyshift: " << why << "\n"
              << "usage: skyshift [--store PATH] [--scene NAME] [--garage browse|custom] [--clock T] [--seed N]\n"
                 "                [--size WxH] [--fullscreen] [--screenshot FILE --frames N] [--script FILE] [--measure]\n";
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
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--measure") o.measure = true;
        else if (a == "--size") {
            const std::string s = next();
            if (std::sscanf(s.c_str(), "%dx%d", &o.width, &o.height) != 2) return Usage("--size needs WxH");
        } else return Usage("unknown option " + a);
    }
    if (!o.host.store && o.screenshot.empty()) o.host.store = PreferenceStore::DefaultPath();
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

    // A script first (screenshots of a given moment), with its events thrown away.
    if (!o.script.empty()) {
        std::ofstream sink("/dev/null");
        console::Console con(game, sink, 60);
        AttachGame(con, game);
        std::ifstream in(o.script);
        con.RunStream(in, true);
    }

    std::map<std::string, std::vector<KeyBinding>> keys;
    std::map<std::string, std::vector<std::string>> opKeys;
    ReadBindings(settings.raw, keys, opKeys);
    std::map<SDL_JoystickID, SDL_GameController*> pads;
    InputState& input = InputState::Of(rt);
    UISystem& ui = UISystem::Of(rt);
    bool running = true, showInspector = false;
    Object* selected = nullptr;
    Vec2 mouse{0, 0}, mouseDelta{0, 0};
    bool leftDown = false, rightDown = false;
    std::vector<double> frameTimes;
    auto last = std::chrono::steady_clock::now();
    int frame = 0;
    while (running) {
        mouseDelta = {0, 0};
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            ImGui_ImplSDL2_ProcessEvent(&e);
            int fw = 0, fh = 0, ww = 0, wh = 0;
            SDL_GL_GetDrawableSize(win, &fw, &fh);
            SDL_GetWindowSize(win, &ww, &wh);
            const float sx = ww ? static_cast<float>(fw) / ww : 1.f, sy = wh ? static_cast<float>(fh) / wh : 1.f;
            switch (e.type) {
                case SDL_QUIT: running = false; break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && pauseOnFocusLoss && o.screenshot.empty())
                        rt.PostInput([&ui] { ui.Press("PT07GamePlay.Pause"); });
                    break;
                case SDL_MOUSEMOTION:
                    mouse = Vec2(static_cast<float>(e.motion.x) * sx, static_cast<float>(e.motion.y) * sy);
                    mouseDelta += Vec2(static_cast<float>(e.motion.xrel) * sx, static_cast<float>(e.motion.yrel) * sy);
                    if (leftDown && !io.WantCaptureMouse) {
                        const Vec2 at = mouse, d(e.motion.xrel * sx, e.motion.yrel * sy);
                        rt.PostInput([&ui, at, d] { ui.Drag(at, d); });
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP: {
                    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                    mouse = Vec2(static_cast<float>(e.button.x) * sx, static_cast<float>(e.button.y) * sy);
                    if (e.button.button == SDL_BUTTON_LEFT && !io.WantCaptureMouse) {
                        leftDown = down;
                        const Vec2 at = mouse;
                        rt.PostInput([&ui, at, down] { down ? (void)ui.PointerDown(at) : (void)ui.PointerUp(at); });
                    }
                    if (e.button.button == SDL_BUTTON_RIGHT) rightDown = down;
                    break;
                }
                case SDL_FINGERDOWN:
                case SDL_FINGERUP:
                case SDL_FINGERMOTION: {
                    const Vec2 p(e.tfinger.x * static_cast<float>(fw), e.tfinger.y * static_cast<float>(fh));
                    const Uint32 kind = e.type;
                    const Vec2 d(e.tfinger.dx * fw, e.tfinger.dy * fh);
                    rt.PostInput([&ui, kind, p, d] {
                        if (kind == SDL_FINGERDOWN) ui.PointerDown(p, 1);
                        else if (kind == SDL_FINGERUP) ui.PointerUp(p, 1);
                        else ui.Drag(p, d, 1);
                    });
                    input.SetTouch(e.type != SDL_FINGERUP, p);
                    break;
                }
                case SDL_KEYDOWN:
                    if (e.key.repeat) break;
                    if (e.key.keysym.sym == SDLK_F1) showInspector = !showInspector;
                    if (auto it = opKeys.find(SDL_GetKeyName(e.key.keysym.sym)); it != opKeys.end()) {
                        const auto ops = it->second;
                        rt.PostInput([&ui, ops] {
                            for (auto& op : ops)
                                if (ui.Press(op)) break;
                        });
                    }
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
        for (auto& [n, v] : axes) input.SetAxis(n, std::clamp(v, -1.f, 1.f));
        for (auto& [n, held] : buttons) input.SetButton(n, held);
        input.SetPointer(mouse, leftDown);

        int fw = 0, fh = 0;
        SDL_GL_GetDrawableSize(win, &fw, &fh);
        ui.screenSize = Vec2(static_cast<float>(fw), static_cast<float>(fh));
        auto now = std::chrono::steady_clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (!o.screenshot.empty()) dt = 1.0 / 60;
        if (o.measure && frame > 0) frameTimes.push_back(dt * 1000.0);
        game.Frame(std::min(dt, 0.1));
        sound.Update(rt);
        if (rt.quitRequested()) running = false;

        renderer.DrawScene(rt, fw, fh, static_cast<float>(std::min(dt, 0.1)));
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        renderer.DrawUi(rt, fw, fh);
        if (showInspector) Inspector(game, selected);
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        ++frame;
        if (!o.screenshot.empty() && frame >= o.frames) {
            WritePng(o.screenshot, fw, fh);
            running = false;
        }
        if (o.measure && frame >= o.frames) running = false;
        SDL_GL_SwapWindow(win);
    }
    if (o.measure && !frameTimes.empty()) {
        std::sort(frameTimes.begin(), frameTimes.end());
        std::cout << "frames " << frameTimes.size() << " median_ms " << frameTimes[frameTimes.size() / 2] << " p99_ms "
                  << frameTimes[std::min(frameTimes.size() - 1, frameTimes.size() * 99 / 100)] << "\n";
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
