#pragma once
// Sets up a Runtime for the whole game, the same way for the window and the console: the
// preference store, the asset catalogue, settings, the scene list (with the garage variant),
// the trusted clock and the analytics file; then starts the first scene.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/kits/TrustedClock.h"
#include "platform/store/PreferenceStore.h"

namespace skyshift {

struct HostOptions {
    std::optional<std::filesystem::path> store;  // none: in memory (nothing written)
    std::filesystem::path assets;                // empty: the default assets folder
    std::uint64_t seed = 1;
    std::string garage;                    // "browse" or "custom"; empty: from settings
    std::optional<std::string> clock;      // "YYYY-MM-DDTHH:MM:SS" local, the trusted time at start
    std::string startScene;                // empty: build index 0
    bool analyticsFile = false;            // also append analytics to the state folder
    std::filesystem::path statisticsFile;  // with analyticsFile: this file, not the state folder's
    // The consent dialog answered before the first frame ("AnalyticsConsent" 1 allowed, 2
    // declined); none: the stored answer stands, and a first launch asks.
    std::optional<int> consent;
    std::string userSettings;  // empty: $XDG_CONFIG_HOME/skyshift/settings.json
    // The language of the texts (--language); empty: English, or with playerLanguage (the
    // window) the player's setting, else the system's locale.
    std::string language;
    bool playerLanguage = false;
    // Keys an in-memory store starts with (a replay of a run that began on a kept store).
    std::vector<sky::PreferenceStore::Entry> preload;
    // Build what only drawing needs (models): the window sets it, the console never does.
    bool looks = false;
};

class GameHost {
public:
    GameHost();
    ~GameHost();
    // False with a message when the game cannot start (a store refused, a scene that fails to
    // load).
    bool Init(const HostOptions& options, std::string* error);
    sky::Runtime& rt() { return *rt_; }
    sky::PreferenceStore& store() { return *store_; }
    sky::TrustedClock& clock() { return *clock_; }
    const HostOptions& options() const { return options_; }
    // The keys the store held when it was opened, before anything of the game ran.
    const std::vector<sky::PreferenceStore::Entry>& startStore() const { return startStore_; }
    std::string garageVariant() const { return garage_; }
    // One frame of `seconds` (the trusted clock moves with it).
    void Frame(double seconds);
    // The longest step a real-time front-end gives the simulation: after a stall the game goes on
    // where it was rather than leaping.
    static constexpr double kMaxRealTimeStep = 0.1;
    // One frame of a real-time front-end: the trusted clock moves by all of `elapsed`, the real
    // time that passed (the 24-hour unlock and the daily spin lose nothing to a stall); the
    // simulation steps at most kMaxRealTimeStep of it.
    void RealTimeFrame(double elapsed);
    // Saves the store and the clock's mark (scene changes and exit).
    void Checkpoint();
    // Parses "YYYY-MM-DDTHH:MM:SS" local time to a UTC moment.
    // A local date-time YYYY-MM-DDTHH:MM:SS as UTC; nullopt (with *why) when it is no date-time or
    // lies outside what the trusted clock can hold.
    static std::optional<std::chrono::system_clock::time_point> LocalToUtc(
        const std::string& text, std::string* why = nullptr);
    // The current local time to the second, as "YYYY-MM-DDTHH:MM:SS": a recorded run starts from a
    // clock its replay can name.
    static std::string LocalNow();

private:
    HostOptions options_;
    std::unique_ptr<sky::Runtime> rt_;
    std::shared_ptr<sky::PreferenceStore> store_;
    std::shared_ptr<sky::TrustedClock> clock_;
    std::string garage_ = "browse";
    std::vector<sky::PreferenceStore::Entry> startStore_;
};

}  // namespace skyshift
