#pragma once
// The missions' facts, one entry per mission, read from assets/missions.json: what each mission
// asks (kill target, countdown, tasks), what it starts with (hit points, weather, the pulsing
// switch) and what it tells (the briefing). The mission controller, the briefing, the countdown
// check and the level selection take their values from here; scripts/gen_gameplay.py builds the
// mission scene from the same file. docs/missions.md describes it.
#include <filesystem>
#include <string>
#include <vector>

namespace sky {
class Runtime;
}

namespace skyshift {

struct MissionData {
    int killTarget = 0;     // Manager.totalEnemy
    int hitPoints = 0;      // of both forms at the start
    bool rain = false;      // "weather": "rain" (rain lights, rain sky, lightning) or "normal"
    float countdown = 0.f;  // seconds on the mission's Timer
    // Its tasks: a route of checkpoints, a parking bar, a finish zone, water that drowns.
    bool route = false;
    bool parking = false;
    bool finish = false;
    bool water = false;
    bool pulseSwitch = false;  // the form-switch button pulses from the start
    bool last = false;         // the final mission: its won panel says "Well"
    std::string briefing;      // with "{killTarget}" replaced by the kill target
};

class Missions {
public:
    // The table of the current Runtime, read from its assets folder on first use. A table that
    // cannot be read is empty, and error() says why (the mission scene then refuses to load).
    static const Missions& Current();
    // Reads a table from JSON text: false, with every problem on its own line (each naming the
    // source, the mission and the field), when it is not a sound table.
    static bool Parse(const std::string& text, const std::string& source,
                      std::vector<MissionData>* out, std::string* error);
    // Replaces the current Runtime's table (a game's start, or a test's own missions). On failure
    // the table is left empty with the error.
    static bool Load(sky::Runtime& rt, const std::filesystem::path& file, std::string* error);
    static bool LoadText(sky::Runtime& rt, const std::string& text, std::string* error);

    // How many missions there are; missions are numbered 1 to count().
    int count() const { return static_cast<int>(missions_.size()); }
    // Mission n (1-based), or null outside 1 to count().
    const MissionData* find(int mission) const;
    // Mission n; outside 1 to count() stops the operation (MissingReference).
    const MissionData& at(int mission) const;
    const std::vector<MissionData>& all() const { return missions_; }
    const std::string& error() const { return error_; }

    // Defaults of the components' per-mission tables: every mission's hit points, briefings.
    static std::vector<int> HitPoints();
    static std::vector<std::string> Briefings();

private:
    static bool Take(sky::Runtime& rt, const std::string& text, const std::string& source,
                     std::string* error);
    std::vector<MissionData> missions_;
    std::string error_;
    bool loaded_ = false;
};

}  // namespace skyshift
