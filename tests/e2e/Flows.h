#pragma once
// Script pieces and event checks shared by the end-to-end flows.
#include <string>
#include <vector>

#include "e2e/E2E.h"

namespace skyshift::e2e {

// A first launch as a player goes through it: the loading screen, Play in the main menu, Play in
// the browsing garage (car 1), level 1, then the briefing's start button. Every tap waits a
// second first, as a player cannot press a button before its screen has started.
inline const std::string kToMission1Briefing =
    "until-scene MainMenu 10\n"
    "wait 1\n"
    "tap MainMenu.Play\n"
    "until-scene garage_scene 5\n"
    "wait 1\n"
    "tap VehicleSelectionController.OnPlay\n"
    "until-scene LevelSelection 5\n"
    "wait 1\n"
    "tap LevelController.OnClick 1\n"
    "until-scene GamePlay 10\n"
    "wait 1\n";
inline const std::string kIntoMission1 = kToMission1Briefing +
                                         "tap PT07GamePlay.StartLevel\n"
                                         "wait 1\n";

// Straight into mission N with the level opened and chosen through the store (QA set-up).
inline std::string IntoMission(int n) {
    return "until-scene MainMenu 10\n"
           "pref set LevelLock int " +
           std::to_string(n) +
           "\n"
           "pref set CurrentLevel int " +
           std::to_string(n) +
           "\n"
           "load GamePlay\n"
           "until-scene GamePlay 5\n"
           "wait 1\n"
           "tap PT07GamePlay.StartLevel\n"
           "wait 1\n";
}

inline std::vector<std::string> SceneNames(const Run& run) {
    std::vector<std::string> out;
    for (auto& e : run.Events("scene")) out.push_back(e["name"].get<std::string>());
    return out;
}

inline bool HasAnalytics(const Run& run, const std::string& event, const std::string& screen) {
    for (auto& e : run.Events("analytics"))
        if (e["event"] == event && e["screen"] == screen) return true;
    return false;
}

inline int CountAnalytics(const Run& run, const std::string& event) {
    int n = 0;
    for (auto& e : run.Events("analytics"))
        if (e["event"] == event) ++n;
    return n;
}

// The last value written to a key, or null when the run never wrote it.
inline nlohmann::json LastWrite(const Run& run, const std::string& key) {
    nlohmann::json v;
    for (auto& e : run.Events("pref"))
        if (e["key"] == key) v = e["value"];
    return v;
}

inline std::vector<std::string> Errors(const Run& run) {
    std::vector<std::string> out;
    for (auto& e : run.Events("error")) out.push_back(e.dump());
    return out;
}

}  // namespace skyshift::e2e
