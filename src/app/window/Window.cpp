#include "app/window/Window.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "app/CrashLog.h"
#include "app/GameGlue.h"
#include "app/GameHost.h"
#include "app/console/Console.h"
#include "app/console/Recorder.h"
#include "app/console/Script.h"
#include "app/window/Controls.h"
#include "app/window/Effects.h"
#include "app/window/Inspector.h"
#include "app/window/Renderer.h"
#include "app/window/Sound.h"
#include "platform/core/Paths.h"
#include "platform/services/Services.h"
#include "platform/ui/TextLayout.h"
#include "progress/Keys.h"

namespace skyshift::window {

using namespace sky;

bool DisplayAvailable() {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    const char* v = std::getenv("SDL_VIDEODRIVER");
    return (d && *d) || (w && *w) || (v && std::string(v) == "offscreen");
}

namespace {

using Options = cli::WindowOptions;

// The window, its OpenGL 3.3 context and Dear ImGui, closed in reverse order.
class Display {
public:
    ~Display() {
        if (imgui_) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext();
        }
        if (gl_) SDL_GL_DeleteContext(gl_);
        if (win_) SDL_DestroyWindow(win_);
        if (sdl_) SDL_Quit();
    }
    bool Open(const Options& o, const std::filesystem::path& assets, std::string* error) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0)
            return *error = std::string("no window: ") + SDL_GetError(), false;
        sdl_ = true;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        win_ = SDL_CreateWindow("skyshift", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                o.height, flags);
        if (!win_) return *error = std::string("no window: ") + SDL_GetError(), false;
        SetIcon(assets / "icon.png");
        gl_ = SDL_GL_CreateContext(win_);
        if (!gl_) return *error = std::string("no OpenGL 3.3 context: ") + SDL_GetError(), false;
        // A screenshot or a measurement runs as fast as it can; play waits for the display.
        SDL_GL_SetSwapInterval(o.screenshot.empty() && !o.measure ? 1 : 0);
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        imgui_ = true;
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        // The shipped languages' letters plus the arrows and symbols the screens use.
        static const auto ranges = [] {
            std::vector<ImWchar> r;
            for (char32_t c : kUiGlyphRanges) r.push_back(static_cast<ImWchar>(c));
            return r;
        }();
        const std::string& font = UiFontFile();
        if (!font.empty() && std::ifstream(font))
            io.Fonts->AddFontFromFileTTF(font.c_str(), 40.f, nullptr, ranges.data());
        else
            log::Error("window: no UI font (\"{}\"); texts use ImGui's own, Latin only", font);
        ImGui_ImplSDL2_InitForOpenGL(win_, gl_);
        ImGui_ImplOpenGL3_Init("#version 330 core");
        return true;
    }
    SDL_Window* window() const { return win_; }

private:
    // The game's icon for the title bar and the task switcher; a missing one is only logged.
    void SetIcon(const std::filesystem::path& file) {
        int w = 0, h = 0, n = 0;
        stbi_uc* px = stbi_load(file.c_str(), &w, &h, &n, 4);
        if (!px) {
            log::Warn("window: no icon: {} cannot be read", file.string());
            return;
        }
        if (SDL_Surface* icon =
                SDL_CreateRGBSurfaceWithFormatFrom(px, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32)) {
            SDL_SetWindowIcon(win_, icon);
            SDL_FreeSurface(icon);
        }
        stbi_image_free(px);
    }

    bool sdl_ = false, imgui_ = false;
    SDL_Window* win_ = nullptr;
    SDL_GLContext gl_ = nullptr;
};

// The frame just drawn, as a PNG. False with the reason.
bool WritePng(const std::string& file, int w, int h, std::string* error) {
    std::vector<unsigned char> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    std::vector<unsigned char> flipped(px.size());
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::copy_n(px.data() + static_cast<std::size_t>(h - 1 - y) * row, row,
                    flipped.data() + static_cast<std::size_t>(y) * row);
    if (stbi_write_png(file.c_str(), w, h, 4, flipped.data(), static_cast<int>(row)) == 0)
        return *error = "cannot write the screenshot " + file, false;
    return true;
}

// A recording steps the game at this frame rate, as `skyshift sim` does by default.
constexpr double kRecordFps = 60;

}  // namespace

int Run(Options o) {
    std::string err;
    // The player's log file (a screenshot run, like its store, leaves no files behind); a crash
    // is reported there.
    std::string logFile;
    if (o.screenshot.empty()) {
        log::SetFileOutput(true);
        logFile = log::OpenFile();
    }
    crash::Install(logFile);
    log::Info("skyshift {} starts", SKYSHIFT_VERSION);
    if (!o.host.store && o.screenshot.empty()) {
        if (auto path = PreferenceStore::DefaultPath(); !path.empty())
            o.host.store = path;
        else
            log::Warn(
                "store: this account has no home folder (and no XDG_DATA_HOME); progress is "
                "kept in memory for this run and is not saved");
    }
    // A recording starts from a clock its replay can name.
    if (!o.record.empty() && !o.host.clock) o.host.clock = GameHost::LocalNow();
    o.host.analyticsFile = o.screenshot.empty();
    // The window speaks the player's language: the setting, else the system's.
    o.host.playerLanguage = true;
    o.host.looks = true;  // the models this window draws

    GameHost game;
    if (!game.Init(o.host, &err)) return crash::Fatal(err);
    Runtime& rt = game.rt();
    Settings& settings = Settings::Of(rt);
    // The command line beats the settings for this run; what it gave is never saved.
    if (o.sizeGiven) {
        settings.SetNumber("window.width", o.width);
        settings.SetNumber("window.height", o.height);
    }
    if (o.fullscreen) settings.SetFlag("window.fullscreen", true);
    if (o.screenshot.empty()) {
        // Held to what --size takes: a size no window can have becomes the nearest one it can.
        o.width = static_cast<int>(settings.Number("window.width", o.width, 64, 16384));
        o.height = static_cast<int>(settings.Number("window.height", o.height, 64, 16384));
        o.fullscreen = settings.Flag("window.fullscreen", false);
    }
    log::Info("window: {} x {}{}{}", o.width, o.height, o.fullscreen ? ", full screen" : "",
              o.sizeGiven ? " (--size, for this run)" : "");
    Application::state().launchOpener = o.screenshot.empty();

    Display display;
    if (!display.Open(o, rt.assetsDir(), &err)) return crash::Fatal(err);
    Renderer renderer;
    if (!renderer.Init(&err)) return crash::Fatal("renderer: " + err);
    // The graphics quality, taken again whenever the setting changes (the options screen).
    std::string quality = settings.Text(Quality::kSetting, Quality::kAuto);
    const auto applyQuality = [&] {
        const Quality q = Quality::FromSetting(quality, renderer.glRenderer());
        log::Info("window: graphics quality {}{} on {}", Quality::Name(q.level),
                  quality == Quality::kAuto ? " (auto)" : "", renderer.glRenderer());
        renderer.SetQuality(q);
    };
    applyQuality();
    Sound sound;
    if (o.screenshot.empty() && sound.Open()) sound.Attach(rt);
    // Before any script runs: the effects watch every frame from the first.
    Effects effects(rt);
    effects.play = [&](const std::string& clip, float v) { sound.Play(rt, clip, v); };
    renderer.SetEffects(&effects);

    // Every input of the window reaches the game as a console command, the ones a script gives,
    // so a recording of them replays in `skyshift sim` to the same state.
    std::ofstream eventFile;
    if (!o.events.empty()) {
        if (paths::PreparePrivateFile(o.events)) eventFile.open(o.events);
        if (!eventFile) {
            std::cerr << "skyshift: cannot write " << o.events << "\n";
            return 2;
        }
    }
    std::ostream nowhere(nullptr);
    console::Console con(game, o.events.empty() ? nowhere : eventFile, kRecordFps);
    AttachGame(con, game);
    log::SetConsoleOutput(
        true);  // the console's log events go to its file; the player sees them too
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
        if (con.RunStream(in, true) == 2) {
            std::cerr << "skyshift: " << o.script
                      << " is not a console script (see --events for the line)\n";
            return 2;
        }
    }

    auto controlOptions = [&] {
        Controls::Options c;
        c.invertPitch = settings.Flag("invertPitch", false);
        c.pauseOnFocusLoss = o.screenshot.empty() && settings.Flag("pauseOnFocusLoss", true);
        c.flightAssist = settings.Flag("flightAssist", true);
        c.deadZone = static_cast<float>(settings.Number("gamepad.deadZone", 0.15, 0, 0.9));
        c.sensitivity = static_cast<float>(settings.Number("gamepad.sensitivity", 1, 0.25, 4));
        c.holdToToggle = settings.Flag("controls.holdToToggle", false);
        return c;
    };
    Controls controls(con, settings.raw, controlOptions());
    // What the options screen changes applies at once: each frame the settings' revision is
    // compared with the one applied.
    unsigned applied = settings.revision();
    bool focused = true;
    double frameCap = 0;
    auto applyDisplay = [&](bool resize) {
        effects.reduced = renderer.reducedFlashes = settings.Flag("ui.reducedEffects", false);
        frameCap = settings.Number("window.frameCap", 0, 0, 1000);
        // A screenshot or a measurement runs as fast as it can; play waits for the display
        // unless vertical sync is off.
        SDL_GL_SetSwapInterval(
            o.screenshot.empty() && !o.measure && settings.Flag("window.vsync", true) ? 1 : 0);
        if (!resize || !o.screenshot.empty()) return;
        const bool full = settings.Flag("window.fullscreen", false);
        SDL_SetWindowFullscreen(display.window(), full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        if (!full)
            SDL_SetWindowSize(
                display.window(),
                static_cast<int>(settings.Number("window.width", o.width, 64, 16384)),
                static_cast<int>(settings.Number("window.height", o.height, 64, 16384)));
    };
    applyDisplay(false);
    Inspector inspector;
    bool showInspector = false;
    ImGuiIO& io = ImGui::GetIO();
    std::vector<double> frameTimes;
    auto last = std::chrono::steady_clock::now();
    double behind = 0;  // recording: real time not yet stepped
    int status = 0;
    // A drawn frame is shown once the next frame's game step has run: the renderer's threads
    // finish shading it meanwhile, where the swap would otherwise wait for them first.
    bool drawn = false;
    auto show = [&] {
        if (drawn) SDL_GL_SwapWindow(display.window());
        drawn = false;
    };
    for (int frame = 0; status == 0;) {
        crash::SetScene(rt.activeScene().name());
        int fw = 0, fh = 0, ww = 0, wh = 0;
        SDL_GL_GetDrawableSize(display.window(), &fw, &fh);
        SDL_GetWindowSize(display.window(), &ww, &wh);
        controls.BeginFrame(fw, fh, ww, wh);
        bool closed = false;
        SDL_Event e;
        const auto frameStart = std::chrono::steady_clock::now();
        if (settings.revision() != applied) {
            show();  // drawn at the size it had
            applied = settings.revision();
            controls.Reload(settings.raw, controlOptions());
            applyDisplay(true);
        }
        // The master volume is the game's own ("SoundVolume" in the store).
        sound.SetVolumes(
            static_cast<float>(game.store().GetFloat(keys::SoundVolume, keys::first::SoundVolume) *
                               settings.Number("volume", 1, 0, 1)),
            static_cast<float>(settings.Number("sound.effects", 1, 0, 1)),
            static_cast<float>(settings.Number("sound.music", 1, 0, 1)));
        sound.SetMuted(!focused && settings.Flag("sound.muteOnFocusLoss", true));
        while (SDL_PollEvent(&e)) {
            ImGui_ImplSDL2_ProcessEvent(&e);
            if (e.type == SDL_QUIT) closed = true;
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                focused = false;
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                focused = true;
            controls.Handle(e, !io.WantCaptureMouse);
        }
        controls.EndFrame(!io.WantCaptureKeyboard);
        if (controls.inspectorToggled()) showInspector = !showInspector;
        const bool shotAsked = controls.screenshotAsked();

        auto now = std::chrono::steady_clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (!o.screenshot.empty()) dt = 1.0 / 60;
        if (o.measure && frame > 0) frameTimes.push_back(dt * 1000.0);
        if (recording) {
            // The console's fixed frames, as many as the real time asks for (a stall clamped to
            // 0.1 s): the replay steps the very same frames, and its clock moves with them, so a
            // recorded session's clock is its frames' time. Input waits for the next of them.
            behind += std::min(dt, GameHost::kMaxRealTimeStep);
            while (behind >= 1.0 / kRecordFps && !con.quit()) {
                con.Frame();
                behind -= 1.0 / kRecordFps;
            }
        } else {
            con.Frame(dt);  // the clock gets all of dt, the game at most 0.1 s of it
        }
        dt = std::min(dt, GameHost::kMaxRealTimeStep);
        sound.Update(rt);

        if (std::string now = settings.Text(Quality::kSetting, Quality::kAuto); now != quality) {
            quality = std::move(now);
            applyQuality();
        }
        show();
        // The interface is laid out while the renderer's threads draw the sun's depth map, and
        // drawn over the scene after it.
        renderer.DrawScene(rt, fw, fh, static_cast<float>(dt), [&] {
            ImGui_ImplOpenGL3_NewFrame();
            ImGui_ImplSDL2_NewFrame();
            ImGui::NewFrame();
            renderer.DrawUi(rt, fw, fh, controls.mouse());
            if (auto r = controls.focusRect()) {
                // The button Return would click, ringed.
                const float pad = 6, k = static_cast<float>(fh) / 720.f;
                ImGui::GetBackgroundDrawList()->AddRect(
                    ImVec2(r->x - pad * k, r->y - pad * k),
                    ImVec2(r->x + r->width + pad * k, r->y + r->height + pad * k),
                    IM_COL32(255, 255, 255, 235), 10 * k, 0, 4 * k);
            }
            if (showInspector) inspector.Draw(game);
            ImGui::Render();
        });
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        ++frame;
        const bool lastFrame =
            closed || rt.quitRequested() || con.quit() || (o.frames > 0 && frame >= o.frames);
        if (lastFrame && o.frames > 0 && frame >= o.frames && !o.screenshot.empty() &&
            !WritePng(o.screenshot, fw, fh, &err)) {
            std::cerr << "skyshift: " << err << "\n";
            status = 1;
        }
        if (shotAsked) {
            // F12: this frame as a PNG in the current folder, named by the time it was taken.
            const std::string name = "skyshift-" + std::to_string(std::time(nullptr)) + "-" +
                                     std::to_string(frame) + ".png";
            if (WritePng(name, fw, fh, &err))
                log::Info("screenshot: {}", name);
            else
                log::Warn("screenshot: {}", err);
        }
        glFlush();  // the frame's last draws go to the rasteriser now, not at the swap
        drawn = true;
        if (lastFrame) {
            show();
            break;
        }
        // The frame-rate cap (0: none); a screenshot or a measurement runs uncapped.
        if (frameCap > 0 && o.screenshot.empty() && !o.measure)
            std::this_thread::sleep_until(frameStart +
                                          std::chrono::duration<double>(1.0 / frameCap));
    }
    if (o.measure && !frameTimes.empty()) {
        std::sort(frameTimes.begin(), frameTimes.end());
        std::cout << "frames " << frameTimes.size() << " median_ms "
                  << frameTimes[frameTimes.size() / 2] << " p99_ms "
                  << frameTimes[std::min(frameTimes.size() - 1, frameTimes.size() * 99 / 100)]
                  << "\n";
    }
    if (recording) {
        // The recording ends with the state digest, and so does this run's event file.
        recorder.Finish();
        con.Run(console::Command{"state", {}, 0});
        std::cerr << "skyshift: recorded " << con.frame() << " frames to " << o.record
                  << " (replay: skyshift sim --script " << o.record << ")\n";
    }
    return status;
}

}  // namespace skyshift::window
