/*
 * Reads the missions table from JSON, checks it and keeps it as one table per Runtime. Parsing
 * gathers every problem it finds and yields missions only when there are none, so the table is
 * either complete or empty with its error text kept. Both loaders pass through Take, and Current
 * loads the file on first use if nothing was loaded before. Mission numbers start at 1, list
 * positions at 0.
 */
#include "progress/Missions.h"

#include <nlohmann/json.hpp>
#include <set>

#include "platform/core/Errors.h"
#include "platform/core/JsonText.h"
#include "platform/core/Runtime.h"
#include "platform/core/TextFile.h"

namespace skyshift {

namespace {

constexpr const char* kFile = "missions.json";
constexpr const char* kTargetMark = "{killTarget}";

// Reads one mission's entry; each problem is one line naming the mission and the field.
void ReadMission(const nlohmann::json& j, const std::string& where, MissionData* m,
                 std::vector<std::string>& problems) {
    auto problem = [&](const std::string& field, const std::string& why) {
        problems.push_back(where + "." + field + ": " + why);
    };
    // The field checks below look members up by name, so they need an object.
    if (!j.is_object()) {
        problems.push_back(where + ": a mission is an object");
        return;
    }
    static const std::set<std::string> known = {"comment",   "killTarget", "hitPoints",   "weather",
                                                "countdown", "tasks",      "pulseSwitch", "last",
                                                "briefing",  "layout"};
    // Without this a misspelt optional field, such as "last", would pass as absent.
    for (const auto& [key, value] : j.items())
        if (!known.count(key)) problem(key, "unknown field");
    auto positive = [&](const char* field, int* out) {
        if (!j.contains(field)) return problem(field, "missing");
        const auto& v = j[field];
        // The type is tested first, since get would throw on a text. 3.0 is refused as well, being
        // stored as a floating-point number; the upper bound keeps the value within an int.
        if (!v.is_number_integer() || v.get<long long>() < 1 || v.get<long long>() > 1000000)
            return problem(field, "a whole number from 1 to 1000000 expected, not " + v.dump());
        *out = v.get<int>();
    };
    positive("killTarget", &m->killTarget);
    positive("hitPoints", &m->hitPoints);
    if (!j.contains("weather"))
        problem("weather", "missing");
    else if (j["weather"] == "rain" || j["weather"] == "normal")
        m->rain = j["weather"] == "rain";
    else
        problem("weather", "\"normal\" or \"rain\" expected, not " + j["weather"].dump());
    if (!j.contains("countdown"))
        problem("countdown", "missing");
    else if (!j["countdown"].is_number() || !(j["countdown"].get<double>() > 0) ||
             j["countdown"].get<double>() > 86400)
        problem("countdown",
                "seconds above 0 and at most 86400 expected, not " + j["countdown"].dump());
    else
        m->countdown = j["countdown"].get<float>();
    if (!j.contains("tasks") || !j["tasks"].is_array()) {
        problem("tasks", "a list of \"route\", \"parking\", \"finish\", \"water\" expected");
    } else {
        for (const auto& t : j["tasks"]) {
            // An entry that is not a string equals none of the names and is reported as unknown.
            // The flag doubles as the duplicate check: a second "route" finds it already set.
            bool* flag = t == "route"     ? &m->route
                         : t == "parking" ? &m->parking
                         : t == "finish"  ? &m->finish
                         : t == "water"   ? &m->water
                                          : nullptr;
            if (!flag)
                problem("tasks", "unknown task " + t.dump());
            else if (*flag)
                problem("tasks", t.dump() + " twice");
            else
                *flag = true;
        }
        if (m->parking && m->finish)
            problem("tasks", "a mission ends with parking or a finish, not both");
    }
    // Optional: an absent field leaves the member's default and is no problem.
    auto flag = [&](const char* field, bool* out) {
        if (!j.contains(field)) return;
        if (!j[field].is_boolean())
            return problem(field, "true or false expected, not " + j[field].dump());
        *out = j[field].get<bool>();
    };
    flag("pulseSwitch", &m->pulseSwitch);
    flag("last", &m->last);
    if (!j.contains("briefing") || !j["briefing"].is_string() ||
        j["briefing"].get<std::string>().empty()) {
        problem("briefing", "a text expected");
    } else {
        m->briefing = j["briefing"].get<std::string>();
        // Needs killTarget, so it must come after that field is read. With a target of 8, "Destroy
        // {killTarget}" becomes "Destroy 8". The search resumes at the inserted digits, which
        // cannot contain the mark, so the loop ends.
        for (auto at = m->briefing.find(kTargetMark); at != std::string::npos;
             at = m->briefing.find(kTargetMark, at))
            m->briefing.replace(at, std::char_traits<char>::length(kTargetMark),
                                std::to_string(m->killTarget));
    }
    // Only the type is checked here; the contents are not read.
    if (j.contains("layout") && !j["layout"].is_object())
        problem("layout", "an object expected (the generator's)");
}

}  // namespace

// On failure *out is left untouched and error, which may be null, gets one line for each problem.
bool Missions::Parse(const std::string& text, const std::string& source,
                     std::vector<MissionData>* out, std::string* error) {
    nlohmann::json doc;
    std::string err;
    if (!sky::ParseJson(text, source, &doc, &err)) {
        if (error) *error = err;
        return false;
    }
    std::vector<std::string> problems;
    std::vector<MissionData> missions;
    if (!doc.is_object() || !doc.contains("missions") || !doc["missions"].is_array() ||
        doc["missions"].empty()) {
        problems.push_back(source + ": an object with a non-empty list \"missions\" expected");
    } else {
        for (const auto& [key, value] : doc.items())
            if (key != "comment" && key != "missions")
                problems.push_back(source + "." + key + ": unknown field");
        // last is 0 while no mission is marked, the mission's number after one, and -1 from the
        // second on. Marks on missions 2 and 5 give 0, 2, -1, and a third keeps it at -1.
        int n = 0, last = 0;
        for (const auto& entry : doc["missions"]) {
            ++n;
            MissionData m;
            ReadMission(entry, source + ": mission " + std::to_string(n), &m, problems);
            if (m.last) last = last ? -1 : n;
            // Kept even when the entry had problems; the whole list is dropped below in that case.
            missions.push_back(std::move(m));
        }
        if (last <= 0)
            problems.push_back(
                source + ": exactly one mission is \"last\" (its won panel says \"Well\"); " +
                (last == 0 ? std::string("none is") : std::string("more than one is")));
    }
    if (!problems.empty()) {
        if (error) {
            error->clear();
            for (const auto& p : problems) *error += (error->empty() ? "" : "\n") + p;
        }
        return false;
    }
    *out = std::move(missions);
    return true;
}

bool Missions::Load(sky::Runtime& rt, const std::filesystem::path& file, std::string* error) {
    std::string text, err;
    if (!sky::ReadTextFile(file, &text, &err)) {
        // The whole table is replaced, so no missions from an earlier load remain. Marking it
        // loaded stops Current from trying the unreadable file again at each call.
        Missions& table = rt.global<Missions>();
        table = Missions{};
        table.loaded_ = true;
        table.error_ = err;
        if (error) *error = err;
        return false;
    }
    return Take(rt, text, file.string(), error);
}

bool Missions::LoadText(sky::Runtime& rt, const std::string& text, std::string* error) {
    return Take(rt, text, "missions", error);
}

bool Missions::Take(sky::Runtime& rt, const std::string& text, const std::string& source,
                    std::string* error) {
    std::string err;
    std::vector<MissionData> missions;
    const bool ok = Parse(text, source, &missions, &err);
    Missions& table = rt.global<Missions>();
    table.loaded_ = true;
    // After a failed parse this list is empty, so bad text clears the earlier missions instead of
    // leaving them in use.
    table.missions_ = std::move(missions);
    table.error_ = ok ? std::string() : err;
    if (!ok && error) *error = err;
    return ok;
}

const Missions& Missions::Current() {
    sky::Runtime& rt = sky::Runtime::Current();
    Missions& table = rt.global<Missions>();
    // Skipped when a table was loaded beforehand, from text or another file. The error is not
    // passed on here because the table keeps it for at() to report.
    if (!table.loaded_) Load(rt, rt.assetsDir() / kFile, nullptr);
    return table;
}

// Mission 1 is element 0. Zero, negative numbers and numbers past the end give null, so an empty
// table has no mission at all.
const MissionData* Missions::find(int mission) const {
    if (mission < 1 || mission > count()) return nullptr;
    return &missions_[static_cast<std::size_t>(mission - 1)];
}

// For callers that cannot go on without the mission. The message carries the load error, which
// tells a table that failed to load from a number out of range.
const MissionData& Missions::at(int mission) const {
    if (const MissionData* m = find(mission)) return *m;
    throw sky::MissingReference("mission " + std::to_string(mission) + " of the missions table (" +
                                std::to_string(count()) + " missions" +
                                (error_.empty() ? "" : ": " + error_) + ")");
}

// Element 0 belongs to mission 1. May load the table, as it goes through Current().
std::vector<int> Missions::HitPoints() {
    std::vector<int> out;
    // Current() needs a Runtime, so without one the list is empty.
    if (!sky::Runtime::HasCurrent()) return out;
    for (const auto& m : Current().all()) out.push_back(m.hitPoints);
    return out;
}

// Same order and same empty result without a Runtime as HitPoints; the kill targets are already
// filled in.
std::vector<std::string> Missions::Briefings() {
    std::vector<std::string> out;
    if (!sky::Runtime::HasCurrent()) return out;
    for (const auto& m : Current().all()) out.push_back(m.briefing);
    return out;
}

}  // namespace skyshift
