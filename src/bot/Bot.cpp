/*
 * Plays the game by sending console commands, one decision at a time. Play repeats Tick, which
 * picks a handler by the active scene's name; the handler reads the live objects, then taps a
 * button or lets a frame pass. Scene changes only raise a serial, and the next Tick sees the
 * mismatch and clears the per-scene state. The handlers share step_, whose meaning depends on the
 * scene, while the mission and attempt numbers outlive scene changes. In a mission the flying is
 * left to the pilot, which is reset at each start.
 */
#include "bot/Bot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "combat/DamageManager.h"
#include "gameplay/PT07GamePlay.h"
#include "garage/VehicleSelection.h"
#include "garage/VehicleSelectionController.h"
#include "menus/LevelController.h"
#include "platform/store/Prefs.h"
#include "platform/ui/UISystem.h"
#include "progress/Keys.h"
#include "progress/Manager.h"

namespace skyshift::bot {

using namespace sky;

namespace {

console::Command Cmd(std::string name, std::vector<std::string> args = {}) {
    console::Command c;
    c.name = std::move(name);
    c.args = std::move(args);
    return c;
}

bool Shown(const Ref<Object>& o) {
    return o && o->activeInHierarchy();
}

// A number as the screen shows it ("1200"); -1 when the text is not one.
int Number(const std::string& s) {
    // Nine digits at most, so the value fits an int: 999999999 passes, a tenth digit gives -1.
    // Signs, spaces and separators also give -1.
    if (s.empty() || s.size() > 9 ||
        !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::atoi(s.c_str());
}

// Seconds of a scene that the bot gives to it before it gives up on it as stuck.
constexpr double kStuckSeconds = 900;

}  // namespace

Bot::Bot(console::Console& console, GameHost& host, BotOptions options)
    : console_(console), host_(host), options_(options) {
    // The destructor takes this registration back through host_, so the host must outlive the bot.
    host_.rt().AddSystem(this);
}

Bot::~Bot() {
    host_.rt().RemoveSystem(this);
}

void Bot::SceneChanged() {
    ++sceneSerial_;
}

double Bot::sinceScene() const {
    return console_.simSeconds() - sceneStart_;
}

void Bot::Do(const console::Command& c) {
    console_.Run(c);
}
void Bot::Frame() {
    Do(Cmd("frames", {"1"}));
}
void Bot::Wait(double seconds) {
    const long long n = std::max(1LL, std::llround(seconds * 60.0));
    Do(Cmd("frames", {std::to_string(n)}));
}

bool Bot::Has(const std::string& op, std::optional<int> arg) const {
    return UISystem::Of(host_.rt()).FindButton(op, arg ? *arg : ButtonBinding::kNoArg) != nullptr;
}

bool Bot::Tap(const std::string& op, std::optional<int> arg) {
    // With no such button no command is sent; callers use the false to run a frame instead, or
    // simulated time would stand still.
    if (!Has(op, arg)) return false;
    std::vector<std::string> args{op};
    if (arg) args.push_back(std::to_string(*arg));
    Do(Cmd("tap", args));
    return true;
}

int Bot::Play() {
    while (!finished_ && !gaveUp_ && !console_.quit()) Tick();
    // Tested first, so reaching the time bound gives 3 even if the bot has also given up.
    if (console_.limitReached()) return 3;
    return gaveUp_ ? 1 : 0;
}

void Bot::Tick() {
    Runtime& rt = host_.rt();
    // The two serials start out different, so the first Tick does this reset even without a scene
    // change.
    if (handledSerial_ != sceneSerial_) {
        handledSerial_ = sceneSerial_;
        sceneStart_ = console_.simSeconds();
        step_ = 0;
        shown_ = 0;
        priceSteady_ = 0;
        lastPrice_.clear();
    }
    // Counted from the scene's start, not from the last progress: a mission still being flown
    // after 900 simulated seconds ends the run too.
    if (sinceScene() > kStuckSeconds) {
        console_.Emit("bot", {{"mission", mission_},
                              {"outcome", "stuck"},
                              {"scene", rt.activeScene().name()},
                              {"seconds", kStuckSeconds}});
        gaveUp_ = true;
        return;
    }
    const std::string& scene = rt.activeScene().name();
    if (scene == "MainMenu") return Menu();
    if (scene == "garage_scene")
        return rt.FindObjectOfType<VehicleSelection>() ? CustomGarage() : Garage();
    if (scene == "LevelSelection") return LevelSelection();
    if (scene == "GamePlay") return Mission();
    if (scene == "SpinWheel" && sinceScene() > 0.5 && Tap("SpinWheel.Back")) return;
    Frame();  // the loading screen, or a scene on its way
}

void Bot::Menu() {
    // A person reads the first launch's statistics question and answers it, in the time it takes
    // to look over the menu, then looks before pressing.
    if (sinceScene() >= 0.25 && sinceScene() < 0.5 && Tap("PrivacyScreens.DontAllow")) return;
    if (sinceScene() < 0.5 || !Tap("MainMenu.Play")) Frame();
}

// Steps: 0 looks for a car and its price, 1 confirms the purchase, 2 waits until it shows as
// owned, 3 presses play, -1 waits for the scene to change.
void Bot::Garage() {
    auto* gc = host_.rt().FindObjectOfType<VehicleSelectionController>();
    if (!gc || sinceScene() < 0.5 || step_ < 0) return Frame();
    const bool owned = Shown(gc->PlayButton);
    if (step_ == 0) {
        // Look along the cars for the first one not owned yet.
        if (owned) {
            // At most four presses of Next, so five cars are looked at, counting the one on show
            // at arrival.
            if (shown_ < 4 && Tap("VehicleSelectionController.Next")) {
                ++shown_;
                return;
            }
            step_ = 3;  // every car owned: play the best one, on show now
            return Frame();
        }
        // Its price counts up on screen: read it once it stops.
        const std::string price = gc->VehiclePriceText ? gc->VehiclePriceText->text : "";
        // Readings of 800, 1200, 1200, 1200, 1200 give 0, 0, 1, 2, 3, and only the last lets the
        // price be used.
        priceSteady_ = price == lastPrice_ ? priceSteady_ + 1 : 0;
        lastPrice_ = price;
        if (priceSteady_ < 3) return Frame();
        const int cost = Number(price);
        const int coins = Number(gc->TotalCoinsText ? gc->TotalCoinsText->text : "");
        // An unreadable price is -1 and fails the first test; unreadable coins are -1 too, below
        // any valid price.
        if (cost >= 0 && coins >= cost && Tap("VehicleSelectionController.OnBuy")) {
            step_ = 1;
            return;
        }
        // Not yet: back to the last car owned.
        if (Tap("VehicleSelectionController.Previous")) {
            step_ = 3;
            return;
        }
        return Frame();
    }
    if (step_ == 1) {
        if (Tap("VehicleSelectionController.OnBuyYes"))
            step_ = 2;
        else
            Frame();
        return;
    }
    if (step_ == 2) {
        // Bought: it shows as owned.
        if (owned) step_ = 3;
        return Frame();
    }
    if (owned && Tap("VehicleSelectionController.OnPlay")) {
        // If the tap has already changed the scene, this -1 does no harm: the next Tick sees the
        // new serial and sets 0.
        step_ = -1;
        return;
    }
    Frame();
}

void Bot::CustomGarage() {
    auto* vs = host_.rt().FindObjectOfType<VehicleSelection>();
    if (!vs || sinceScene() < 0.5 || step_ < 0) return Frame();
    // The customization garage opens cars with time, not coins: drive one that is open.
    if (Shown(vs->carLock)) {
        if (!Tap("VehicleSelection.LeftButton")) Frame();
        return;
    }
    if (Tap("VehicleSelection.SelectButton")) {
        step_ = -1;
        return;
    }
    Frame();
}

void Bot::LevelSelection() {
    auto* lc = host_.rt().FindObjectOfType<LevelController>();
    if (!lc || sinceScene() < 0.5 || step_ < 0) return Frame();
    // The highest level whose lock is gone.
    int open = 0;
    // Levels count from 1. With the first three locks inactive and the rest active, open ends at
    // 3. Null entries are skipped.
    for (std::size_t i = 0; i < lc->locks.size(); ++i)
        if (lc->locks[i] && !lc->locks[i]->activeSelf()) open = static_cast<int>(i) + 1;
    if (open > 0 && Tap("LevelController.OnClick", open)) {
        // Choosing the same mission again keeps its count of tries.
        if (open != mission_) attempt_ = 0;
        mission_ = open;
        step_ = -1;
        return;
    }
    Frame();
}

// Steps: 0 briefing, 1 take-off, 2 combat, 3 end panel. Only Tick's scene reset brings step_ back
// to 0 for another try.
void Bot::Mission() {
    PT07GamePlay* gp = PT07GamePlay::gamePlayScript.get();
    Manager& m = Manager::Instance();
    if (!gp) return Frame();
    switch (step_) {
        case 0:  // the briefing: read it, then start
            if (sinceScene() < 1.0 || !Tap("PT07GamePlay.StartLevel")) return Frame();
            // The level the game really loaded decides, which also covers a mission entered
            // without passing through LevelSelection.
            if (gp->currentLevel != mission_) attempt_ = 0;
            mission_ = gp->currentLevel;
            ++attempt_;
            missionStart_ = console_.simSeconds();
            reported_ = false;
            endSeen_ = -1;
            // Choose sends only differences from the controls it remembers, so values left from
            // the last try would hide needed commands.
            pilot_.Reset();
            step_ = 1;
            return;
        case 1:  // into the air
            if (m.isFly) {
                step_ = 2;
                return Frame();
            }
            if (!Tap("PT07GamePlay.ChangeMode")) Frame();
            return;
        case 2: {
            if (Shown(gp->levelCompletePanel)) return EndMission("won");
            if (Shown(gp->timeOverPanel)) return EndMission("time over");
            if (Shown(gp->gameOverPanel))
                return EndMission(gp->playerDamageManager ? "failed" : "destroyed");
            // Release gives back one control per call, Forward first and then each axis, so
            // letting go can take several Ticks.
            if (m.levelComplete || m.gameOver) {
                // Decided; the panel is on its way.
                if (auto c = pilot_.Release()) return Do(*c);
                return Frame();
            }
            // The weapon timers advance by this fixed step: the guns' 0.13 s interval is met after
            // 8 calls (0.133 s), not 7 (0.117 s).
            if (auto c = pilot_.Step(host_.rt(), 1.f / 60.f)) return Do(*c);
            return Frame();
        }
        default:
            break;
    }
    // The end panel: let it settle, then go on.
    if (console_.simSeconds() - endSeen_ < 1.5) return Frame();
    if (Shown(gp->levelCompletePanel)) {
        if (mission_ >= options_.lastMission) {
            finished_ = true;
            return;
        }
        if (!Tap("PT07GamePlay.NextLevel")) Frame();
        return;
    }
    // Only a mission that was not won gets here. attempt_ is 1 on the first try, so with a limit
    // of 3 the third loss ends the run.
    if (attempt_ >= options_.attempts) {
        console_.Emit("bot",
                      {{"mission", mission_}, {"outcome", "gave up"}, {"attempts", attempt_}});
        gaveUp_ = true;
        return;
    }
    if (!Tap("PT07GamePlay.Replay")) Frame();
}

void Bot::EndMission(const std::string& outcome) {
    PT07GamePlay* gp = PT07GamePlay::gamePlayScript.get();
    if (!reported_) {
        reported_ = true;
        endSeen_ = console_.simSeconds();
        int hp = 0;
        // HP below zero is reported as 0, and so is a missing damage manager.
        if (gp && gp->playerDamageManager) hp = std::max(0, gp->playerDamageManager->HP);
        const int kills = gp && gp->killedEnemyText ? Number(gp->killedEnemyText->text) : -1;
        const double seconds =
            std::round((console_.simSeconds() - missionStart_) * 1000.0) / 1000.0;
        console_.Emit("bot", {{"mission", mission_},
                              {"outcome", outcome},
                              {"attempt", attempt_},
                              {"seconds", seconds},
                              {"kills", kills},
                              {"coins", Prefs::GetInt(keys::Coins)},
                              {"hp", hp}});
        // Compares with the exact text Mission passes, so the two literals must change together.
        if (outcome == "won") ++won_;
        step_ = 3;
    }
    if (auto c = pilot_.Release()) return Do(*c);
    Frame();
}

}  // namespace skyshift::bot
