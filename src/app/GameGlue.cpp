/*
 * Connects the console to the game. AttachGame fills the console's hooks with closures over the
 * runtime, through which commands damage objects, move the player, answer a waiting key binding or
 * read the state. The state hook runs StateDigest, which turns the preference store, the Manager
 * and the objects into JSON and hashes it, so two runs can be compared by one string. DemoScript
 * is only text for the console to run.
 */
#include "app/GameGlue.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "app/GameHost.h"
#include "app/console/Console.h"
#include "app/console/Inspect.h"
#include "menus/OptionsMenu.h"
#include "platform/core/JsonText.h"
#include "platform/core/Registry.h"
#include "platform/kits/Health.h"
#include "platform/physics/Rigidbody.h"
#include "progress/Manager.h"

namespace skyshift {

using namespace sky;

// The Manager is looked up whenever the visitor runs, not when the map is made. AttachGame offers
// each root to the console, but StateDigest asks for Manager by name, so a root added here does
// not enter the digest by itself.
std::map<std::string, std::function<void(sky::FieldVisitor&)>> GameStateRoots() {
    return {{"Manager", [](FieldVisitor& v) { Manager::Instance().fields(v); }}};
}

namespace {
// The player's current vehicle form: the active object tagged "Player".
Object* Player(Runtime& rt) {
    return rt.FindWithTag("Player");
}

// FNV-1a, 64 bits: a short fingerprint of a canonical JSON text.
std::string Fingerprint(const std::string& text) {
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// Nearest first; empty when nothing has the tag. The sort is stable, so objects at equal distance
// stay in the order the runtime listed them.
std::vector<Object*> Nearest(Runtime& rt, const std::string& tag, const Vec3& from) {
    auto all = rt.FindObjectsWithTag(tag);
    std::stable_sort(all.begin(), all.end(), [&](Object* a, Object* b) {
        return math::Distance(a->transform().position(), from) <
               math::Distance(b->transform().position(), from);
    });
    return all;
}
}  // namespace

// Scene name, frame and object count are returned beside the digest but not hashed, so equal
// states reached at different frames have equal digests.
nlohmann::json StateDigest(console::Console& console, GameHost& host) {
    using nlohmann::json;
    Runtime& rt = host.rt();
    json store = json::object();
    for (auto& e : host.store().All()) {
        if (e.type == PreferenceStore::Type::Int)
            store[e.key] = e.i;
        else if (e.type == PreferenceStore::Type::Float)
            store[e.key] = e.f;
        else
            store[e.key] = e.s;
    }
    json manager;
    std::string err;
    console::Inspect(rt, console.roots(), "Manager", &manager, &err);
    // Every object of the scene and of the ones kept across loads, with its transform and its
    // components' fields, as one fingerprint each: two runs that differ show where.
    json objects = json::object();
    // Joined in visiting order: the same objects visited in another order change the digest even
    // where each path's fingerprint is the same.
    std::string all;
    rt.ForEachObject([&](Object& o) {
        json j = console::ObjectToJson(o);
        // What only drawing needs is no part of the game's state: the window, which builds it,
        // and the console, which does not, agree on the digest.
        for (auto& c : o.components())
            if (ComponentRegistry::Instance().IsLookOnly(c->typeName()))
                j["components"].erase(c->typeName());
        const Quat q = o.transform().rotation();
        j["rotation"] = json::array({q.w, q.x, q.y, q.z});
        const std::string text = DumpJson(j);
        std::string key = o.path();
        // Objects can share a path: the second /A/B becomes /A/B#2, the third /A/B#3. Without the
        // number one entry would overwrite another and objectCount would be too low.
        for (int n = 2; objects.contains(key); ++n) key = o.path() + "#" + std::to_string(n);
        objects[key] = Fingerprint(text);
        all += key;
        all += text;
    });
    const std::string parts = DumpJson(store) + DumpJson(manager) + all;
    return {{"digest", Fingerprint(parts)},
            {"scene", rt.activeScene().name()},
            {"frame", console.frame()},
            {"store", store},
            {"Manager", manager},
            {"objectCount", objects.size()},
            {"objectsDigest", Fingerprint(all)},
            {"objects", objects}};
}

// The hooks refer to console, host and its runtime, which must outlive every call. The state hook
// refers to the console that stores it, so in a moved or copied console it would still read the
// old one.
void AttachGame(console::Console& console, GameHost& host) {
    for (auto& [name, visit] : GameStateRoots()) console.roots()[name] = visit;
    Runtime& rt = host.rt();
    console.state = [&console, &host] { return StateDigest(console, host); };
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
            // Only objects with hit points count towards n: with n = 2 and three targets, the
            // nearest without any, the other two are hit. A negative n never equals done, so no
            // target with hit points is left out.
            if (done == n) break;
            IHealth* h = FindHealth(*o);
            if (!h) continue;
            rt.Guard(nullptr, "kill", [&] { h->ApplyDamage(h->hitPoints(), player); });
            ++done;
        }
        if (done == 0) *error = "no object tagged \"" + tag + "\" has hit points";
        return done > 0;
    };
    // An empty key asks only whether an options screen waits for one.
    console.bind = [&rt](const std::string& key, std::string* error) {
        auto* menu = rt.FindObjectOfType<OptionsMenu>();
        if (!menu || menu->listening().empty()) {
            *error = "no binding of the options screen is waiting for a key";
            return false;
        }
        // An empty key returns true before TakeKey is reached, so asking leaves the binding
        // waiting.
        return key.empty() || menu->TakeKey(key);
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
        // The player may carry the tag too, and at distance 0 it would be its own target.
        targets.erase(std::remove(targets.begin(), targets.end(), player), targets.end());
        if (targets.empty()) {
            *error = "no active object tagged \"" + tag + "\"";
            return false;
        }
        const Vec3 p = targets.front()->transform().position();
        player->transform().SetPosition(p);
        // The velocity is cleared as well, or the old speed would carry the player on past the
        // target.
        if (auto* rb = player->GetComponent<Rigidbody>()) {
            rb->SetVelocity(Vec3(0));
            rb->MovePosition(p);
        }
        return true;
    };
}

// Order matters: each until-scene waits for the scene whose elements the next taps name, so a
// renamed scene, handler or object path has to be changed here too.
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
