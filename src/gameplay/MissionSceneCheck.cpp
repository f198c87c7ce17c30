// The game's own rules for a mission scene, checked when it loads (beside the host's field and
// reference checks): one mission group and one start pose per mission of the missions table, each
// group with enough enemies for its kill target and its countdown on its timer, one road car per
// car of the garage, so that no stored mission or vehicle can point past the scene's tables, and
// the objects that the mission's components find by name.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "gameplay/PT07GamePlay.h"
#include "gameplay/Timer.h"
#include "garage/VehicleSelection.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneLoader.h"
#include "progress/Missions.h"

namespace skyshift {

using namespace sky;

namespace {
// Only the build's mission scene: small scenes that tests build around the controller hold a
// mission or two.
int CountEnemies(const Object& o) {
    int n = o.CompareTag("Enemy") ? 1 : 0;
    for (auto& c : o.children()) n += CountEnemies(*c);
    return n;
}

void CheckMissionScene(Scene& scene, std::vector<std::string>& problems) {
    if (scene.name() != "GamePlay") return;
    const Missions& missions = Missions::Current();
    if (!missions.error().empty()) problems.push_back("the missions table: " + missions.error());
    const int count = missions.count();
    scene.ForEach([&](Object& o) {
        for (auto* game : o.GetComponents<PT07GamePlay>()) {
            const std::string where = o.path() + ":PT07GamePlay";
            if (static_cast<int>(game->levelHurdles.size()) != count)
                problems.push_back(
                    where + ".levelHurdles: " + std::to_string(game->levelHurdles.size()) +
                    " mission groups, one per mission (" + std::to_string(count) + ") expected");
            if (static_cast<int>(game->_bus.size()) != VehicleSelection::kCarCount)
                problems.push_back(where + "._bus: " + std::to_string(game->_bus.size()) +
                                   " cars, the garage's " +
                                   std::to_string(VehicleSelection::kCarCount) + " expected");
            // Each group must make its mission winnable and time it as the table says.
            for (int n = 1; n <= count && n <= static_cast<int>(game->levelHurdles.size()); ++n) {
                const Object* group = game->levelHurdles[static_cast<std::size_t>(n - 1)].get();
                if (!group) continue;
                const MissionData& m = missions.at(n);
                const int enemies = CountEnemies(*group);
                if (enemies < m.killTarget)
                    problems.push_back(group->path() + ": " + std::to_string(enemies) +
                                       " enemies for mission " + std::to_string(n) +
                                       "'s kill target of " + std::to_string(m.killTarget));
                std::vector<Timer*> timers;
                group->GetComponentsInChildren(timers, true);
                for (const Timer* t : timers)
                    if (t->time != m.countdown)
                        problems.push_back(t->Describe() + ".time: " + fmt::format("{}", t->time) +
                                           " s, mission " + std::to_string(n) + "'s countdown is " +
                                           fmt::format("{}", m.countdown) + " s");
            }
        }
    });
    bool hasController = false;
    scene.ForEach(
        [&](Object& o) { hasController = hasController || o.GetComponent<PT07GamePlay>(); });
    if (!hasController) return;
    // Objects the mission's components find by name at run time, with what they must carry.
    struct Named {
        const char* name;
        bool (*carries)(Object&);
        const char* what;
    };
    const Named named[] = {
        {"TypingSound", [](Object& o) { return o.GetComponent<AudioSource>() != nullptr; },
         "the briefing's typing sound (an AudioSource)"},
        {"TimeAlert", [](Object& o) { return o.GetComponent<AudioSource>() != nullptr; },
         "the countdown's alarm (an AudioSource)"},
        {PT07GamePlay::kHudCanvas, [](Object&) { return true; }, "the canvas of the score popups"},
    };
    for (const auto& n : named) {
        Object* o = scene.FindByName(n.name, false);
        if (!o)
            problems.push_back(std::string("no \"") + n.name + "\" object: " + n.what);
        else if (!n.carries(*o))
            problems.push_back(o->path() + ": " + n.what + " expected");
    }
    Object* poses = scene.FindByName("BikePos", false);
    if (!poses)
        problems.push_back("no \"BikePos\" object with the missions' start poses");
    else if (poses->childCount() != missions.count())
        problems.push_back(poses->path() + ": " + std::to_string(poses->childCount()) +
                           " start poses, one per mission (" + std::to_string(missions.count()) +
                           ") expected");
}

const bool registered = [] {
    SceneLoader::AddCheck(CheckMissionScene);
    return true;
}();
}  // namespace

}  // namespace skyshift
