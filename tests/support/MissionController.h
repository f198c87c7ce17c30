#pragma once
// The mission controller of the small test scenes, wired to the objects those scenes give it
// (cameras, the two vehicle forms, the panels and controls under /UI, ten mission groups under
// /Levels): one root object of a scene file, as JSON.
#include <string>

namespace sky::testing {

// `hurdleRefs`: the mission groups' paths, a JSON list's items ("\"/Levels/L1\",...").
inline std::string MissionControllerJson(const std::string& hurdleRefs) {
    return R"({"name":"GamePlay","components":[{"type":"PT07GamePlay",
             "mCam":"/MainCam","flyCam":"/FlyCam","trafficSpawner":"/Traffic","map":"/UI/Map",
             "controllesBt":"/UI/Controls","bikeControlles":"/UI/BikeControls","flyUI":"/UI/FlyControls",
             "switchModeBt":"/UI/Switch","flyBike":"/FlyBike","normalLight":"/NormalLight","rainLight":"/RainLight",
             "storyPanel":"/UI/Story","pausePanel":"/UI/Pause","gameOverPanel":"/UI/Failed",
             "timeOverPanel":"/UI/TimeOver","levelCompletePanel":"/UI/Won","scoreText":"/UI/Score",
             "levelHurdles":[)" +
           hurdleRefs + R"(],
             "totalEnemyText":"/UI/Target","killedEnemyText":"/UI/Kills","healthBar":"/UI/Health",
             "fadeScript":"/UI/Fade","_bus":["/Bike"]}]})";
}

}  // namespace sky::testing
