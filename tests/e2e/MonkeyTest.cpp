// The monkey: a seeded random player at the console. It taps any visible, usable button, points
// and drags at random places, works the controls, moves the clock, pauses and loads scenes; after
// every frame it checks that nothing the console ran was refused, that no error was logged and
// that every stored key is in its range; at the end of each stretch of play it must find its way
// back to the main menu through visible buttons alone. Every command it gives is kept as a console
// script, so a finding replays with `skyshift sim --script`.
//
// SKYSHIFT_MONKEY_SEEDS (3 in the test run) and SKYSHIFT_MONKEY_SECONDS (simulated seconds per
// seed, 40 in the test run) set the length; SKYSHIFT_MONKEY_FIRST_SEED the first seed (1).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <set>

#include "app/console/Script.h"
#include "e2e/E2E.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/UISystem.h"
#include "progress/Keys.h"
#include "progress/Missions.h"

namespace skyshift::e2e {
namespace {

using sky::Button;
using sky::UISystem;

struct Binding {
    std::string op;
    int arg;
};

// Taps that end the run rather than play it: the exit dialog's yes quits the game.
const std::set<std::string> kNeverTapped = {"MainMenu.Yes"};
// Buttons that lead back towards the main menu, best first.
const std::vector<std::string> kWayHome = {
    "PT07GamePlay.GotoMenu",
    "PT07GamePlay.Pause",
    "MainMenu.No",
    "SpinWheel.Back",
    "LevelController.GotoMenu",
    "VehicleSelectionController.OnBack",
    "VehicleSelection.GotoMenu",
    "PT07GamePlay.Resume",
};
const char* const kScenes[] = {"MainMenu", "garage_scene", "LevelSelection",
                               "GamePlay", "SpinWheel",    "Loading"};
const char* const kButtons[] = {"Fire1", "Fire2", "Forward", "Brake", "C"};
const char* const kAxes[] = {"Horizontal", "Vertical", "Mouse X", "Mouse Y"};

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

class Monkey {
public:
    Monkey(Run& run, std::uint64_t seed) : run_(run), rng_(seed) {
        logId_ = sky::log::AddListener([this](sky::log::Level level, std::string_view text) {
            if (level == sky::log::Level::Error) Finding("logged an error: " + std::string(text));
        });
    }
    ~Monkey() { sky::log::RemoveListener(logId_); }
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    // Plays until `seconds` of simulated time have passed or something is found.
    void Play(double seconds) {
        while (run_.console().simSeconds() < seconds && findings_.empty() &&
               !run_.console().quit()) {
            const int stretch = Between(20, 120);
            for (int k = 0; k < stretch && findings_.empty() && !run_.console().quit(); ++k) Act();
            if (findings_.empty()) GoHome();
            ++stretches_;
        }
    }
    const std::vector<std::string>& findings() const { return findings_; }
    const std::vector<std::string>& script() const { return script_; }
    int actions() const { return actions_; }
    int stretches() const { return stretches_; }

private:
    int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    double Real(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng_);
    }
    template <class T, std::size_t N>
    const T& Pick(const T (&list)[N]) {
        return list[static_cast<std::size_t>(Between(0, static_cast<int>(N) - 1))];
    }
    std::string Num(double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", v);
        return buf;
    }

    void Finding(const std::string& what) {
        findings_.push_back("frame " + std::to_string(run_.console().frame()) + " in " +
                            run_.host().rt().activeScene().name() + ": " + what);
    }

    // Runs one console line (each runs at least one frame, or acts between frames), then checks.
    void Do(const std::string& line) {
        if (!findings_.empty() || run_.console().quit()) return;
        script_.push_back(line);
        std::string err;
        auto c = console::ParseLine(line, static_cast<int>(script_.size()), &err);
        if (!c) {
            Finding("the monkey wrote a bad line \"" + line + "\": " + err);
            return;
        }
        if (!run_.console().Run(*c)) Finding("\"" + line + "\" was refused");
        CheckStore();
    }
    void Wait(double seconds) {
        for (int f = static_cast<int>(seconds * 60);
             f > 0 && findings_.empty() && !run_.console().quit(); --f)
            Do("frames 1");
    }

    // Every button a player could tap now: active, usable, not faded out, with an operation.
    std::vector<Binding> Visible() {
        std::vector<Binding> out;
        auto& ui = UISystem::Of(run_.host().rt());
        for (sky::Object* o : ui.DrawOrder()) {
            auto* b = o->GetComponent<Button>();
            if (!b || !b->IsUsable() || UISystem::GroupAlpha(*o) < 0.05f || b->onClick.empty())
                continue;
            const auto& first = b->onClick.front();
            if (kNeverTapped.count(first.op) || !ui.FindButton(first.op, first.arg)) continue;
            out.push_back({first.op, first.arg});
        }
        return out;
    }
    void Tap(const Binding& b) {
        Do("tap " + b.op +
           (b.arg == sky::ButtonBinding::kNoArg ? "" : " " + std::to_string(b.arg)));
    }

    void Act() {
        ++actions_;
        const int roll = Between(0, 99);
        const auto screen = UISystem::Of(run_.host().rt()).screenSize;
        const std::string x = Num(Real(0, screen.x)), y = Num(Real(0, screen.y));
        if (roll < 35) {
            const auto visible = Visible();
            if (visible.empty()) return Wait(0.2);
            Tap(visible[static_cast<std::size_t>(
                Between(0, static_cast<int>(visible.size()) - 1))]);
        } else if (roll < 42) {
            Do("pointer down at " + x + " " + y);
            Do("pointer up at " + x + " " + y);
        } else if (roll < 48) {
            Do("drag at " + x + " " + y + " " + Num(Real(-300, 300)) + " " + Num(Real(-300, 300)));
        } else if (roll < 50) {
            Do("touch " + x + " " + y);
        } else if (roll < 60) {
            Do(std::string("axis ") + Pick(kAxes) + " " +
               Num(Between(0, 3) == 0 ? 0.0 : Real(-1, 1)));
        } else if (roll < 68) {
            const int how = Between(0, 2);
            Do(std::string(how == 0 ? "hold " : how == 1 ? "release " : "press ") + Pick(kButtons));
        } else if (roll < 72) {
            const double hours = Real(-30, 30);
            Do(std::string("clock ") + (hours < 0 ? "" : "+") + Num(hours));
        } else if (roll < 76) {
            for (const char* op : {"PT07GamePlay.Pause", "PT07GamePlay.Resume"})
                if (run_.host().rt().activeScene().name() == "GamePlay" &&
                    UISystem::Of(run_.host().rt()).FindButton(op))
                    return Tap({op, sky::ButtonBinding::kNoArg});
            Wait(0.1);
        } else if (roll < 80) {
            Do(std::string("load ") + Pick(kScenes));
        } else {
            Wait(Real(0.05, 3));
        }
    }

    // From wherever the stretch ended, visible buttons alone must lead to the main menu. The way
    // back is searched: the buttons that lead home first, and on each screen a button already
    // tried there is taken again only when every other one has been (the custom garage's back
    // buttons go round between the garage and the level list; a mission's pause panel leads home).
    void GoHome() {
        const double until = run_.console().simSeconds() + 180;
        Do("axis Horizontal 0 ; axis Vertical 0 ; release Fire1 ; release Forward ; release Brake");
        std::map<std::string, std::set<std::string>> tried;
        while (findings_.empty() && !run_.console().quit()) {
            const std::string scene = run_.host().rt().activeScene().name();
            if (scene == "MainMenu") return;
            if (run_.console().simSeconds() > until) {
                Finding("the main menu was not reached within 180 s through visible buttons");
                return;
            }
            auto key = [](const Binding& b) { return b.op + " " + std::to_string(b.arg); };
            const auto visible = Visible();
            std::vector<const Binding*> fresh;
            for (const auto& b : visible)
                if (!tried[scene].count(key(b))) fresh.push_back(&b);
            if (!visible.empty() && fresh.empty()) {
                tried[scene].clear();
                for (const auto& b : visible) fresh.push_back(&b);
            }
            const Binding* pick = nullptr;
            for (const auto& op : kWayHome) {
                for (const Binding* b : fresh)
                    if (b->op == op) {
                        pick = b;
                        break;
                    }
                if (pick) break;
            }
            if (!pick && !fresh.empty())
                pick =
                    fresh[static_cast<std::size_t>(Between(0, static_cast<int>(fresh.size()) - 1))];
            if (pick) {
                tried[scene].insert(key(*pick));
                Tap(*pick);
            }
            Wait(1);
        }
    }

    // The store's ranges: missions 1 to 10, at least one car, no debt, looks inside their tables.
    void CheckStore() {
        for (const auto& e : run_.host().store().All()) {
            if (e.type != sky::PreferenceStore::Type::Int) continue;
            auto range = [&](int lo, int hi) {
                if (e.i < lo || e.i > hi)
                    Finding("\"" + e.key + "\" is " + std::to_string(e.i) + ", outside " +
                            std::to_string(lo) + " to " + std::to_string(hi));
            };
            if (e.key == keys::LevelLock || e.key == keys::CurrentLevel)
                range(1, Missions::Current().count());
            else if (e.key == keys::CarLock)
                range(1, INT32_MAX);
            else if (e.key == keys::Coins)
                range(0, INT32_MAX);
            else if (auto it = looks_.find(e.key); it != looks_.end())
                range(0, it->second);
        }
    }

    Run& run_;
    std::mt19937_64 rng_;
    int logId_ = 0;
    std::vector<std::string> findings_;
    std::vector<std::string> script_;
    int actions_ = 0;
    int stretches_ = 0;

public:
    // The look keys of the five cars with the size of the table each points into.
    std::map<std::string, int> looks_;
};

// The sizes of the garage's look tables, as the custom garage's scene sets them.
std::map<std::string, int> LookTables() {
    std::ifstream in(std::string(SKYSHIFT_SOURCE_DIR) + "/assets/scenes/garage_custom.json");
    const auto scene = nlohmann::json::parse(in);
    std::map<std::string, std::size_t> sizes;
    std::vector<const nlohmann::json*> stack{&scene};
    while (!stack.empty()) {
        const auto* j = stack.back();
        stack.pop_back();
        if (j->is_object() && j->value("type", "") == "VehicleData")
            for (const char* t : {"carColors", "tyreTextures", "tyreColors", "stickerColors"})
                if (j->contains(t)) sizes[t] = (*j)[t].size();
        if (j->is_structured())
            for (const auto& v : *j) stack.push_back(&v);
    }
    std::map<std::string, int> out;
    for (int car = 1; car <= 5; ++car) {
        out[keys::CarColor(car)] = static_cast<int>(sizes["carColors"]);
        out[keys::Tyre(car)] = static_cast<int>(sizes["tyreTextures"]);
        out[keys::TyreColor(car)] = static_cast<int>(sizes["tyreColors"]);
        out[keys::StickerColor(car)] = static_cast<int>(sizes["stickerColors"]);
    }
    return out;
}

TEST(Monkey, ARandomPlayerBreaksNothingAndCanAlwaysGoHome) {
    const int seeds = EnvInt("SKYSHIFT_MONKEY_SEEDS", 3);
    const int first = EnvInt("SKYSHIFT_MONKEY_FIRST_SEED", 1);
    const double seconds = EnvInt("SKYSHIFT_MONKEY_SECONDS", 40);
    const auto looks = LookTables();
    ASSERT_GT(looks.at(keys::CarColor(1)), 0);
    int actions = 0, stretches = 0;
    double simulated = 0;
    for (int seed = first; seed < first + seeds; ++seed) {
        HostOptions o;
        o.seed = static_cast<std::uint64_t>(seed);
        o.garage = seed % 2 ? "custom" : "browse";
        e2e::Run run(o);
        ASSERT_TRUE(run.ok());
        Monkey monkey(run, static_cast<std::uint64_t>(seed));
        monkey.looks_ = looks;
        monkey.Play(seconds);
        actions += monkey.actions();
        stretches += monkey.stretches();
        simulated += run.console().simSeconds();
        if (!monkey.findings().empty()) {
            // The way there, as a script the console replays (with the same seed and garage).
            const std::string file =
                ::testing::TempDir() + "monkey-seed-" + std::to_string(seed) + ".txt";
            std::ofstream out(file);
            for (const auto& l : monkey.script()) out << l << "\n";
            ADD_FAILURE() << "seed " << seed << " (" << o.garage
                          << " garage): " << monkey.findings().front()
                          << "\nreplay: skyshift sim --seed " << seed << " --garage " << o.garage
                          << " --clock 2026-06-01T12:00:00 --script " << file;
        }
    }
    std::printf(
        "monkey: %d seeds, %.0f simulated seconds, %d actions, %d returns to the main menu\n",
        seeds, simulated, actions, stretches);
}

}  // namespace
}  // namespace skyshift::e2e
