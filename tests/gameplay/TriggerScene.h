#pragma once
// A small gameplay scene around the real mission controller: the two vehicle forms, the panels
// and controls it switches, the start poses, the sounds it finds by name, and one empty group
// per mission that a test fills with the task under test.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "gameplay/PT07GamePlay.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/Prefs.h"
#include "progress/Keys.h"
#include "progress/Manager.h"
#include "support/Fixture.h"
#include "support/MissionController.h"

namespace skyshift::testing {

class TriggerScene : public sky::testing::Headless {
protected:
    // `groups`: the children of a mission's group, by mission number; `extra`: more root objects.
    void Load(int level, const std::map<int, std::string>& groups = {},
              const std::string& extra = "") {
        Prefs::SetInt(keys::CurrentLevel, level);
        Prefs::SetInt(keys::LevelLock, level);
        std::string hurdles, hurdleRefs, poses;
        for (int i = 1; i <= 10; ++i) {
            auto it = groups.find(i);
            hurdles += std::string(i > 1 ? "," : "") + R"({"name":"L)" + std::to_string(i) +
                       R"(","children":[)" + (it == groups.end() ? "" : it->second) + "]}";
            hurdleRefs += std::string(i > 1 ? "," : "") + "\"/Levels/L" + std::to_string(i) + "\"";
            poses += std::string(i > 1 ? "," : "") + R"({"name":"P)" + std::to_string(i) +
                     R"(","position":[)" + std::to_string(i * 10) + ",0,0]}";
        }
        LoadJson(R"({"objects":[
          {"name":"Settings","components":[{"type":"SceneSettings"}]},
          )" + sky::testing::MissionControllerJson(hurdleRefs) +
                     R"(,
          {"name":"MainCam"},
          {"name":"FlyCam","active":false},
          {"name":"Traffic"},
          {"name":"Bike","tag":"Player","active":false,"components":[
             {"type":"Rigidbody","useGravity":false},{"type":"DamageManager"},
             {"type":"GetWeaponLauncher","wp":"/Bike/Gun"}],
           "children":[{"name":"RotateCam","active":false},{"name":"Gun","components":[{"type":"Launcher"}]}]},
          {"name":"FlyBike","tag":"Player","active":false,"components":[
             {"type":"Rigidbody","useGravity":false},{"type":"DamageManager"}],
           "children":[{"name":"RotateCam","active":false}]},
          {"name":"BikePos","children":[)" +
                     poses + R"(]},
          {"name":"TimeAlert","components":[{"type":"AudioSource"}]},
          {"name":"TypingSound","components":[{"type":"AudioSource"}]},
          {"name":"NormalLight"},
          {"name":"RainLight","active":false},
          {"name":"UI","components":[{"type":"Canvas"}],"children":[
             {"name":"Map","components":[{"type":"Minimap"}]},
             {"name":"Controls"},{"name":"BikeControls"},{"name":"FlyControls"},
             {"name":"Switch","components":[{"type":"Image"},{"type":"ScaleBtnEffect","enabled":false}]},
             {"name":"Story"},
             {"name":"Pause","active":false,"scale":[0,0,0]},
             {"name":"Failed","active":false,"scale":[0,0,0]},
             {"name":"TimeOver","active":false,"scale":[0,0,0]},
             {"name":"Won","active":false,"scale":[0,0,0],"children":[{"name":"Complete"},{"name":"Well","active":false}]},
             {"name":"Score","active":false,"components":[{"type":"Text"}]},
             {"name":"Target","components":[{"type":"Text"}]},
             {"name":"Kills","components":[{"type":"Text"}]},
             {"name":"Health","components":[{"type":"Image"}]},
             {"name":"Fade","components":[{"type":"CanvasGroup","alpha":0},{"type":"FadeInOut"}]}]},
          {"name":"Levels","children":[)" +
                     hurdles + R"(]})" + (extra.empty() ? "" : "," + extra) + "]}",
                 "Mission" + std::to_string(++loads_));
        Step();  // starts run: the mission is in its briefing
    }
    // Ends the briefing the way the panel's start control does.
    void StartMission() {
        gp().StartLevel();
        Step();
    }
    PT07GamePlay& gp() { return *PT07GamePlay::gamePlayScript; }
    Manager& manager() { return Manager::Instance(); }
    Object& bike() { return Find("/Bike"); }
    bool kinematic() { return Get<Rigidbody>("/Bike").isKinematic; }
    bool wonPanelShown() { return Find("/UI/Won").activeSelf(); }
    bool failedPanelShown() { return Find("/UI/Failed").activeSelf(); }
    bool controlsHidden() { return Find("/UI/Controls").transform().localScale() == Vec3(0, 0, 0); }

private:
    int loads_ = 0;  // each load its own scene name, so a test may load several missions
};

}  // namespace skyshift::testing
