/*
 * Builds a small playable mission from JSON and starts it, so that combat tests can read kills,
 * damage and coins from a running game. Load stores the level, assembles the scene text, steps
 * once, calls StartLevel and steps again; tests then act on the scene and read the outcome through
 * the short accessors. These share the controller's static instance, the Manager singleton and the
 * saved preferences, so they are meant for use after Load. A test adds its own objects through the
 * options.
 */
#pragma once
// A small gameplay scene around the real mission controller for the combat pieces: the road form
// with its lock-on weapon, the flying form with its controls and two guns, the panels and
// controls the controller switches, and room for the enemies and hazards of a test.
#include <gtest/gtest.h>

#include <string>

#include "gameplay/PT07GamePlay.h"
#include "platform/store/Prefs.h"
#include "progress/Keys.h"
#include "progress/Manager.h"
#include "support/Fixture.h"
#include "support/MissionController.h"

namespace skyshift::combat_testing {

struct SceneOptions {
    int level = 1;
    // Pasted into the objects array after a comma that Load supplies, so it holds bare objects
    // separated by commas, without enclosing brackets or a leading comma.
    std::string extra;      // more root objects, JSON
    // When false, the object is still created but is named NoCanvas, so a lookup by kHudCanvas
    // finds nothing.
    bool hudCanvas = true;  // the canvas score popups go under
};

class CombatScene : public sky::testing::Headless {
protected:
    // The level is stored before the scene exists, so it is in place when components start and
    // when StartLevel runs. Coins are left alone: a test that needs an opening balance sets it
    // before calling this.
    void Load(const SceneOptions& o = {}) {
        Prefs::SetInt(keys::CurrentLevel, o.level);
        Prefs::SetInt(keys::LevelLock, o.level);
        std::string hurdles, hurdleRefs, poses;
        for (int i = 1; i <= 10; ++i) {
            // The separator is empty on the first pass, which keeps the joined lists valid JSON:
            // L1 goes in bare, and L2 to L10 each bring a comma in front.
            const std::string n = std::to_string(i), sep = i > 1 ? "," : "";
            hurdles += sep + R"({"name":"L)" + n + R"("})";
            hurdleRefs += sep + "\"/Levels/L" + n + "\"";
            // The ten start poses are identical, so a vehicle's starting point does not depend on
            // the level.
            poses += sep + R"({"name":"P)" + n + R"(","position":[0,1,0]})";
        }
        // Both vehicle forms load inactive and without gravity. Their DamageManagers name no HP
        // here, yet the hazard tests find 900 on the bike after a level 1 Load. A Round does 10
        // damage, which is the full health of the enemies in the flight test, so one hit kills
        // there.
        LoadJson(R"({"objects":[
          {"name":"Settings","components":[{"type":"SceneSettings"}]},
          )" + sky::testing::MissionControllerJson(hurdleRefs) +
                 R"(,
          {"name":"MainCam","components":[{"type":"Camera"}]},
          {"name":"FlyCam","active":false,"components":[{"type":"Camera"}]},
          {"name":"Traffic"},
          {"name":"Round","tag":"Bullet","active":false,"components":[{"type":"Munition","damage":10,"speed":200}]},
          {"name":"Bike","tag":"Player","active":false,"components":[
             {"type":"Rigidbody","useGravity":false},{"type":"BoxCollider","size":[2,1,4]},{"type":"DamageManager"},
             {"type":"GetWeaponLauncher","wp":"/Bike/Gun"}],
           "children":[{"name":"Gun","components":[{"type":"Launcher","munition":"/Round","homing":true}]}]},
          {"name":"FlyBike","tag":"Player","active":false,"components":[
             {"type":"Rigidbody","useGravity":false},{"type":"BoxCollider","size":[2,1,4]},{"type":"DamageManager"},
             {"type":"GetWeaponLauncher","wp":"/FlyBike/Gun0"},
             {"type":"FlightModel","weaponRack":"/FlyBike"},
             {"type":"WeaponRack","launchers":["/FlyBike/Gun0","/FlyBike/Gun1"]},
             {"type":"PlayerController"}],
           "children":[
             {"name":"Gun0","position":[-1,0,3],"components":[{"type":"Launcher","munition":"/Round","fireRate":0,"lockAngle":10}]},
             {"name":"Gun1","position":[1,0,3],"components":[{"type":"Launcher","munition":"/Round","fireRate":0,"lockAngle":10}]}]},
          {"name":"BikePos","children":[)" +
                 poses + R"(]},
          {"name":"TimeAlert","components":[{"type":"AudioSource"}]},
          {"name":"TypingSound","components":[{"type":"AudioSource"}]},
          {"name":"NormalLight"},
          {"name":"RainLight","active":false},
          {"name":")" +
                 std::string(o.hudCanvas ? PT07GamePlay::kHudCanvas : "NoCanvas") + R"("},
          {"name":"UI","components":[{"type":"Canvas"},{"type":"RectTransform"}],"children":[
             {"name":"Map","components":[{"type":"Minimap"}]},
             {"name":"Controls"},{"name":"BikeControls"},{"name":"FlyControls"},
             {"name":"Switch","components":[{"type":"RectTransform"},{"type":"Image"},{"type":"ScaleBtnEffect","enabled":false},
                {"type":"Button","onClick":[{"op":"PT07GamePlay.ChangeMode","target":"/GamePlay"}]}]},
             {"name":"Story"},
             {"name":"Pause","active":false,"scale":[0,0,0]},
             {"name":"Failed","active":false,"scale":[0,0,0]},
             {"name":"TimeOver","active":false,"scale":[0,0,0]},
             {"name":"Won","active":false,"scale":[0,0,0],"children":[{"name":"Complete"},{"name":"Well","active":false}]},
             {"name":"Score","active":false,"components":[{"type":"Text","text":"+"}]},
             {"name":"Target","components":[{"type":"Text"}]},
             {"name":"Kills","components":[{"type":"Text"}]},
             {"name":"Health","components":[{"type":"Image"}]},
             {"name":"Fade","components":[{"type":"CanvasGroup","alpha":0},{"type":"FadeInOut"}]}]},
          {"name":"Levels","children":[)" +
                 hurdles + R"(]})" + (o.extra.empty() ? "" : "," + o.extra) + "]}");
        Step();
        // Sits between two steps: the first gives the loaded components a frame to start, the
        // second runs a frame with the mission under way before the test takes over.
        gp().StartLevel();
        Step();
    }

    PT07GamePlay& gp() { return *PT07GamePlay::gamePlayScript; }
    Manager& manager() { return Manager::Instance(); }
    // Reads the stored balance, so a payment shows up here once it has been saved.
    int coins() { return Prefs::GetInt(keys::Coins); }
    std::string killText() { return gp().killedEnemyText->text; }
    // Score popups: clones of the score text placed under the driving display's canvas.
    int popups() {
        // The canvas is loaded without children, so its child count is the number of popups. A
        // scene without the canvas also gives 0.
        Object* canvas = rt().Find(PT07GamePlay::kHudCanvas);
        return canvas ? canvas->childCount() : 0;
    }
};

}  // namespace skyshift::combat_testing
