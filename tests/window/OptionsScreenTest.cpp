// The options screen played as a player would, through the window's own input path: key presses
// and pad buttons go to Controls as SDL events, the focus is moved with the arrows (or the
// D-pad) toward what the player wants, Return (or A) presses it. Each walk changes a binding,
// the master volume and the UI scale; a restart on the same files finds each of them kept.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/GameGlue.h"
#include "app/GameHost.h"
#include "app/console/Console.h"
#include "app/window/Controls.h"
#include "menus/OptionsMenu.h"
#include "platform/core/Runtime.h"
#include "platform/services/Services.h"
#include "platform/ui/Catalogue.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "progress/Keys.h"

namespace skyshift::window {
namespace {

namespace fs = std::filesystem;

class OptionsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
        // The window follows the system's language: these tests read English texts whatever
        // the machine's locale, unless one sets its own.
        Locale("C");
        dir_ = fs::temp_directory_path() /
               ("skyshift-options-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        Stop();
        SDL_Quit();
        fs::remove_all(dir_);
        Locale("C");
    }
    static void Locale(const char* lang) {
        for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) ::unsetenv(v);
        ::setenv("LANG", lang, 1);
    }
    // The game on this test's store and settings file, as the window starts it.
    void Start(const std::string& scene = "MainMenu", const std::string& language = {}) {
        HostOptions o;
        o.playerLanguage = true;  // as the window starts it
        o.language = language;
        o.clock = "2026-06-01T12:00:00";
        o.startScene = scene;
        o.store = dir_ / "prefs.db";
        o.consent = keys::consent::Declined;
        o.userSettings = (dir_ / "settings.json").string();
        game_ = std::make_unique<GameHost>();
        std::string err;
        ASSERT_TRUE(game_->Init(o, &err)) << err;
        con_ = std::make_unique<console::Console>(*game_, events_, 60);
        AttachGame(*con_, *game_);
        controls_ = std::make_unique<Controls>(*con_, settings().raw, Controls::Options{});
        applied_ = settings().revision();
        for (int i = 0; i < 40; ++i) Frame();
    }
    void Stop() {
        controls_.reset();
        con_.reset();
        game_.reset();
    }
    sky::Settings& settings() { return sky::Settings::Of(game_->rt()); }
    sky::Runtime& rt() { return game_->rt(); }
    OptionsMenu& menu() {
        auto* m = rt().FindObjectOfType<OptionsMenu>();
        EXPECT_NE(m, nullptr);
        return *m;
    }
    // One window frame: the settings the screen changed reach the controls, SDL's events go to
    // them, then the game's frame.
    void Frame() {
        if (settings().revision() != applied_) {
            applied_ = settings().revision();
            controls_->Reload(settings().raw, Controls::Options{});
        }
        controls_->BeginFrame(1280, 720, 1280, 720);
        SDL_Event e;
        while (SDL_PollEvent(&e)) controls_->Handle(e, true);
        controls_->EndFrame(true);
        con_->Frame();
    }
    void Key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
        SDL_PushEvent(&e);
        Frame();
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
        Frame();
    }
    void Pad(SDL_GameControllerButton b) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = static_cast<Uint8>(b);
        SDL_PushEvent(&e);
        Frame();
        e.type = SDL_CONTROLLERBUTTONUP;
        SDL_PushEvent(&e);
        Frame();
    }
    sky::Object& Find(const std::string& path) {
        sky::Object* o = rt().activeScene().FindPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    sky::Vec2 CentreOf(const std::string& path) {
        const sky::UISystem& ui = sky::UISystem::Of(rt());
        return ui.CanvasToScreen(
            Find(path).GetComponent<sky::RectTransform>()->canvasRect().center());
    }
    // Moves the focus onto the element at `path` as a player watching the ring would: the arrow
    // (or D-pad) toward it, along the longer way first. False when it never gets there.
    bool FocusOn(const std::string& path, bool pad) {
        for (int i = 0; i < 40; ++i) {
            const auto focus = controls_->focusRect();
            const sky::Vec2 to = CentreOf(path);
            if (focus && focus->Contains(to)) return true;
            const sky::Vec2 d = focus ? to - focus->center() : sky::Vec2(0, 1);
            const bool across = std::abs(d.x) > std::abs(d.y);
            if (pad)
                Pad(across ? (d.x > 0 ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT
                                      : SDL_CONTROLLER_BUTTON_DPAD_LEFT)
                           : (d.y > 0 ? SDL_CONTROLLER_BUTTON_DPAD_DOWN
                                      : SDL_CONTROLLER_BUTTON_DPAD_UP));
            else
                Key(across ? (d.x > 0 ? SDLK_RIGHT : SDLK_LEFT) : (d.y > 0 ? SDLK_DOWN : SDLK_UP));
        }
        return false;
    }
    // Focuses and presses it, with Return or the pad's A.
    void PressOn(const std::string& path, bool pad) {
        ASSERT_TRUE(FocusOn(path, pad)) << path << "\n" << events_.str();
        if (pad)
            Pad(SDL_CONTROLLER_BUTTON_A);
        else
            Key(SDLK_RETURN);
    }
    std::string Status() { return Find(kPanel + "/Status").GetComponent<sky::Text>()->text; }
    float Volume() { return game_->store().GetFloat(keys::SoundVolume, 1.f); }

    static inline const std::string kPanel = "/Options/OptionsScreen/Dimmer/Panel";
    fs::path dir_;
    std::unique_ptr<GameHost> game_;
    std::ostringstream events_;
    std::unique_ptr<console::Console> con_;
    std::unique_ptr<Controls> controls_;
    unsigned applied_ = 0;
};

TEST_F(OptionsScreenTest, WalkedWithTheKeyboardOnlyEveryChangeIsKeptAfterARestart) {
    Start();
    PressOn("/Canvas/OptionsButton", false);
    ASSERT_TRUE(menu().isOpen());
    // Controls: the first row ("Left") takes K.
    PressOn(kPanel + "/Row1/Value", false);
    EXPECT_EQ(menu().listening(), "key");
    Key(SDLK_k);
    EXPECT_EQ(menu().listening(), "");
    EXPECT_EQ(settings().List("bindings.Horizontal-")[0], "K");
    EXPECT_EQ(settings().List("bindings.Mouse X-")[0], "K");
    // A key another row has is swapped, and the screen says so: "Right" (D) takes K's place.
    PressOn(kPanel + "/Row2/Value", false);
    Key(SDLK_k);
    EXPECT_EQ(settings().List("bindings.Horizontal+")[0], "K");
    EXPECT_EQ(settings().List("bindings.Horizontal-")[0], "D");
    EXPECT_EQ(Status(), "K was on Left: that now has D.");
    // A key the menus need is refused; Escape lets the row go on as it was.
    PressOn(kPanel + "/Row3/Value", false);
    Key(SDLK_RETURN);
    EXPECT_EQ(Status(), "Return is kept for the menus.");
    PressOn(kPanel + "/Row3/Value", false);
    Key(SDLK_ESCAPE);
    EXPECT_TRUE(menu().isOpen());
    EXPECT_EQ(settings().List("bindings.Vertical+")[0], "W");
    // Sound: the master volume, two steps down.
    PressOn(kPanel + "/Tab2", false);
    EXPECT_EQ(menu().section(), 1);
    PressOn(kPanel + "/Row1/Less", false);
    Key(SDLK_RETURN);
    EXPECT_FLOAT_EQ(Volume(), 0.8f);
    // Accessibility: the UI scale one step up, applied at once.
    PressOn(kPanel + "/Tab4", false);
    PressOn(kPanel + "/Row1/More", false);
    EXPECT_FLOAT_EQ(sky::UISystem::Of(rt()).uiScale, 1.25f);
    // Language: from the system's (English here) to English, then German, shown at once.
    PressOn(kPanel + "/Tab5", false);
    PressOn(kPanel + "/Row1/More", false);
    Key(SDLK_RETURN);
    EXPECT_EQ(settings().Text("language"), "de");
    EXPECT_EQ(sky::Catalogue::Of(rt()).language(), "de");
    EXPECT_EQ(sky::Catalogue::Of(rt()).Text("LANGUAGE"), "SPRACHE");
    EXPECT_EQ(Find(kPanel + "/Row1/Value/Label").GetComponent<sky::Text>()->text, "Deutsch");
    Key(SDLK_ESCAPE);
    EXPECT_FALSE(menu().isOpen()) << "Escape leaves the options, not the game";
    EXPECT_FALSE(Find("/Canvas/ExitPanel").activeSelf());

    Stop();
    Start();
    EXPECT_EQ(settings().List("bindings.Horizontal+")[0], "K");
    EXPECT_EQ(settings().List("bindings.Horizontal-")[0], "D");
    EXPECT_FLOAT_EQ(Volume(), 0.8f);
    EXPECT_EQ(settings().Number("ui.scale"), 1.25);
    EXPECT_FLOAT_EQ(sky::UISystem::Of(rt()).uiScale, 1.25f);
    EXPECT_EQ(sky::Catalogue::Of(rt()).language(), "de");
}

TEST_F(OptionsScreenTest, WalkedWithTheGamepadOnlyEveryChangeIsKeptAfterARestart) {
    Start("GamePlay");
    con_->Run(console::Command{"tap", {"PT07GamePlay.StartLevel"}, 0});
    for (int i = 0; i < 30; ++i) Frame();
    Pad(SDL_CONTROLLER_BUTTON_START);  // pause
    for (int i = 0; i < 70; ++i) Frame();
    PressOn("/HUDCanvas/PausePanel/Options", true);
    ASSERT_TRUE(menu().isOpen());
    // The pad's rows are on the second page of the controls.
    PressOn(kPanel + "/NextPage", true);
    PressOn(kPanel + "/Row6/Value", true);  // "Fire guns (gamepad)"
    EXPECT_EQ(menu().listening(), "pad");
    Key(SDLK_k);  // the keyboard is not what it waits for
    EXPECT_EQ(menu().listening(), "pad");
    Pad(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(settings().List("gamepad.buttons.Fire1"), (std::vector<std::string>{"b"}));
    EXPECT_EQ(settings().List("gamepad.buttons.Fire2"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(Status(), "B was on Fire missiles (gamepad): that now has A.");
    PressOn(kPanel + "/Tab2", true);
    PressOn(kPanel + "/Row1/Less", true);
    EXPECT_FLOAT_EQ(Volume(), 0.9f);
    PressOn(kPanel + "/Tab4", true);
    PressOn(kPanel + "/Row1/Less", true);
    EXPECT_FLOAT_EQ(sky::UISystem::Of(rt()).uiScale, 0.75f);
    // Language: back from the system's past Portuguese to French.
    PressOn(kPanel + "/Tab5", true);
    PressOn(kPanel + "/Row1/Less", true);
    Pad(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(settings().Text("language"), "fr");
    EXPECT_EQ(sky::Catalogue::Of(rt()).Text("RESUME"), "REPRENDRE");
    Pad(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(menu().isOpen());
    EXPECT_TRUE(Find("/HUDCanvas/PausePanel").activeSelf()) << "back on the pause panel";

    Stop();
    Start("GamePlay");
    EXPECT_EQ(settings().List("gamepad.buttons.Fire1"), (std::vector<std::string>{"b"}));
    EXPECT_FLOAT_EQ(Volume(), 0.9f);
    EXPECT_FLOAT_EQ(sky::UISystem::Of(rt()).uiScale, 0.75f);
    EXPECT_EQ(sky::Catalogue::Of(rt()).language(), "fr");
}

// A first run speaks the system's language, else English; a chosen one beats the locale, and one
// given for the run beats both without being saved. The console plays in English whatever the
// locale and the setting say.
TEST_F(OptionsScreenTest, TheLanguageFollowsTheSystemUntilOneIsChosen) {
    struct Case {
        const char* locale;
        const char* setting;  // nullptr: a first run, no file
        const char* given;
        bool window;
        const char* shown;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", nullptr, "", true, "de"},
        {"fr_CA.UTF-8", nullptr, "", true, "fr"},
        {"C", nullptr, "", true, "en"},
        {"ja_JP.UTF-8", nullptr, "", true, "en"},
        {"de_DE.UTF-8", "es", "", true, "es"},
        {"de_DE.UTF-8", "es", "pt", true, "pt"},
        {"de_DE.UTF-8", nullptr, "", false, "en"},
        {"de_DE.UTF-8", "es", "", false, "en"},
        {"de_DE.UTF-8", "es", "fr", false, "fr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + (c.setting ? c.setting : "-") + " " + c.given +
                     (c.window ? " window" : " console"));
        fs::remove(dir_ / "settings.json");
        if (c.setting)
            std::ofstream(dir_ / "settings.json") << "{\"language\": \"" << c.setting << "\"}";
        Locale(c.locale);
        HostOptions o;
        o.startScene = "MainMenu";
        o.consent = keys::consent::Declined;
        o.userSettings = (dir_ / "settings.json").string();
        o.playerLanguage = c.window;
        o.language = c.given;
        GameHost game;
        std::string err;
        ASSERT_TRUE(game.Init(o, &err)) << err;
        EXPECT_EQ(sky::Catalogue::Of(game.rt()).language(), c.shown);
        // What was given for the run is not saved.
        std::ifstream in(dir_ / "settings.json");
        const std::string file((std::istreambuf_iterator<char>(in)), {});
        if (*c.given) {
            EXPECT_EQ(file.find(c.given), std::string::npos) << file;
        }
    }
}

// The pad's switch form and respawn are rows like the pad's controls: a button another row has
// moves over in exchange, between controls and operations alike.
TEST_F(OptionsScreenTest, ThePadsOperationsRebindAndTradeButtonsWithItsControls) {
    Start();
    auto run = [&](const char* cmd, std::vector<std::string> args) {
        return con_->Run(console::Command{cmd, std::move(args), 0});
    };
    run("tap", {"OptionsMenu.Open"});
    run("tap", {"OptionsMenu.NextPage"});
    run("tap", {"OptionsMenu.NextPage"});
    auto value = [&](int row) {
        return Find(kPanel + "/Row" + std::to_string(row) + "/Value/Label")
            .GetComponent<sky::Text>()
            ->text;
    };
    EXPECT_EQ(value(2), "X");  // Switch form (gamepad)
    EXPECT_EQ(value(3), "LB");
    run("tap", {"OptionsMenu.Choose", "1"});
    EXPECT_EQ(menu().listening(), "pad");
    run("bind", {"pad a"});  // Fire guns' button
    EXPECT_EQ(settings().List("gamepad.operations.a"),
              (std::vector<std::string>{"PT07GamePlay.ChangeMode"}));
    EXPECT_EQ(settings().List("gamepad.buttons.Fire1"), (std::vector<std::string>{"x"}));
    EXPECT_TRUE(settings().List("gamepad.operations.x").empty());
    EXPECT_EQ(Status(), "A was on Fire guns (gamepad): that now has X.");
    run("tap", {"OptionsMenu.Choose", "2"});
    run("bind", {"pad a"});  // respawn takes it from switch form, which takes leftshoulder
    EXPECT_EQ(settings().List("gamepad.operations.a"),
              (std::vector<std::string>{"PT07GamePlay.Respawn"}));
    EXPECT_EQ(settings().List("gamepad.operations.leftshoulder"),
              (std::vector<std::string>{"PT07GamePlay.ChangeMode"}));
    EXPECT_EQ(value(2), "LB");
    EXPECT_EQ(value(3), "A");
}

// The graphics quality is the display's first row: a value that is none of the three shows (and
// steps) from medium, the steps stop at the ends, and a restart finds the last one.
TEST_F(OptionsScreenTest, GraphicsQualityStepsFromAutoToHighAndIsKept) {
    std::ofstream(dir_ / "settings.json") << "{\"graphics\": {\"quality\": \"ultra\"}}";
    Start();
    PressOn("/Canvas/OptionsButton", false);
    PressOn(kPanel + "/Tab3", false);
    auto shown = [&] { return Find(kPanel + "/Row1/Value/Label").GetComponent<sky::Text>()->text; };
    EXPECT_EQ(shown(), "Automatic");
    PressOn(kPanel + "/Row1/More", false);
    EXPECT_EQ(settings().Text("graphics.quality"), "low");
    EXPECT_EQ(shown(), "Low");
    Key(SDLK_RETURN);
    Key(SDLK_RETURN);
    EXPECT_EQ(settings().Text("graphics.quality"), "high");
    EXPECT_EQ(shown(), "High");
    Key(SDLK_RETURN);  // at the end: held
    EXPECT_EQ(settings().Text("graphics.quality"), "high");
    PressOn(kPanel + "/Row1/Less", false);
    Key(SDLK_RETURN);
    EXPECT_EQ(settings().Text("graphics.quality"), "low");
    EXPECT_EQ(shown(), "Low");
    Stop();
    Start();
    EXPECT_EQ(settings().Text("graphics.quality"), "low");
}

TEST_F(OptionsScreenTest, ResetControlsGivesBackTheDefaultsAndADamagedFileIsKeptAside) {
    std::ofstream(dir_ / "settings.json") << "{\"invertPitch\": tru";
    Start();
    con_->Run(console::Command{"tap", {"OptionsMenu.Open"}, 0});
    con_->Run(console::Command{"tap", {"OptionsMenu.Choose", "0"}, 0});
    con_->Run(console::Command{"bind", {"J"}, 0});
    EXPECT_EQ(settings().List("bindings.Horizontal-")[0], "J");
    bool aside = false;
    for (const auto& e : fs::directory_iterator(dir_))
        aside = aside || e.path().filename().string().rfind("settings.json.damaged-", 0) == 0;
    EXPECT_TRUE(aside);
    con_->Run(console::Command{"tap", {"OptionsMenu.ResetControls"}, 0});
    EXPECT_EQ(settings().List("bindings.Horizontal-")[0], "A");
    EXPECT_EQ(Status(), "Controls reset to the defaults.");
    // Nothing waits for a key now: a stray `bind` is refused by name.
    EXPECT_FALSE(con_->Run(console::Command{"bind", {"J"}, 0}));
    EXPECT_NE(events_.str().find("no binding of the options screen is waiting for a key"),
              std::string::npos);
}

}  // namespace
}  // namespace skyshift::window
