#include "app/GameGlue.h"

#include <algorithm>

#include "app/GameHost.h"
#include "app/console/Console.h"
#include "platform/kits/Health.h"
#include "platform/physics/Rigidbody.h"
#include "progress/Manager.h"

namespace skyshift {

using namespace sky;

std::map<std::string, std::function<void(sky::FieldVisitor&)>> GameStateRoots() {
    return {{"Manager", [](FieldVisitor& v) { Manager::Instance().fields(v); }}};
}

namespace {
// The player's current vehicle form: the active object tagged "Player".
Object* Player(Runtime& rt) { return rt.FindWithTag("Player"); }

std::vector<Object*> Nearest(Runtime& rt, const std::string& tag, const Vec3& from) {
    auto all = rt.FindObjectsWithTag(tag);
    std::stable_sort(all.begin(), all.end(), [&](Object* a, Object* b) {
        return math::Distance(a->transform().position(), from) < math::Distance(b->transform().position(), from);
    });
    return all;
}
}  // namespace

void AttachGame(console::Console& console, GameHost& host) {
    for (auto& [name, visit] : GameStateRoots()) console.roots()[name] = visit;
    Runtime& rt = host.rt();
    console.kill = [&rt](const std::string& tag, int n, std::string* error) {
        Object* player = Player(rt);
        const Vec3 from = player ? player->transform().position() : Vec3(0);
        auto targets = Nearest(rt, tag, from);
        if (targets.empty()) {
            *error = "no active object tagged \"" + tag + "\"";
            return false;
        }
        int done = 0;
        for (Object* o : targets) {
            if (done == n) break;
            IHealth* h = FindHealth(*o);
            if (!h) continue;
            rt.Guard(nullptr, "kill", [&] { h->ApplyDamage(h->hitPoints(), player); });
            ++done;
        }
        if (done == 0) *error = "no object tagged \"" + tag + "\" has hit points";
        return done > 0;
    };
    console.hurt = [&rt](int amount, std::string* error) {
        Object* player = Player(rt);
        IHealth* h = player ? FindHealth(*player) : nullptr;
        if (!h) {
            *error = "no player vehicle with hit points";
            return false;
        }
        rt.Guard(nullptr, "hurt", [&] { h->ApplyDamage(amount, nullptr); });
        return true;
    };
    console.goTo = [&rt](const std::string& tag, std::string* error) {
        Object* player = Player(rt);
        if (!player) {
            *error = "no player vehicle";
            return false;
        }
        auto targets = Nearest(rt, tag, player->transform().position());
        targets.erase(std::remove(targets.begin(), targets.end(), player), targets.end());
        if (targets.empty()) {
            *error = "no active object tagged \"" + tag + "\"";
            return false;
        }
        const Vec3 p = targets.front()->transform().position();
        player->transform().SetPosition(p);
        if (auto* rb = player->GetComponent<Rigidbody>()) {
            rb->SetVelocity(Vec3(0));
            rb->MovePosition(p);
        }
        return true;
    };
}

std::string DemoScript() {
    // Every step prints what it changed: scenes, analytics, store writes, and the inspections.
    return "# A short look at the game without a window: the menus, then mission 1 won.\n"
           "until-scene MainMenu 10\n"
           "wait 1\n"
           "tap MainMenu.Play\n"
           "until-scene garage_scene 5\n"
           "wait 1\n"
           "inspect VehicleSelectionController.VehicleID\n"
           "tap VehicleSelectionController.OnPlay\n"
           "until-scene LevelSelection 5\n"
           "wait 1\n"
           "tap LevelController.OnClick 1\n"
           "until-scene GamePlay 10\n"
           "wait 11\n"
           "inspect /HUDCanvas/StoryPanel/Text.Text.text\n"
           "tap PT07GamePlay.StartLevel\n"
           "wait 2\n"
           "inspect /HUDCanvas/Controls/Target/Value.Text.text\n"
           "kill Enemy\n"
           "wait 1\n"
           "kill Enemy\n"
           "wait 3.5\n"
           "inspect /HUDCanvas/Controls/Kills/Value.Text.text\n"
           "inspect /HUDCanvas/LevelCompletePanel/Complete\n"
           "pref get Coins\n"
           "pref get LevelLock\n"
           "quit\n";
}

}  // namespace skyshift
