#pragma once
// Services the game calls: analytics, the advertising facade, store links, the application.
// None of them talks to a network; each records what it was asked, for the console and tests.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"

namespace sky {

class Runtime;

// Named analytics events: every call is kept in memory and reported to the listener (the
// console's `analytics` events); it is recorded in the usage statistics, the JSON lines of
// $XDG_STATE_HOME/skyshift/analytics.jsonl (when a file is set), only while `consent` says the
// player allowed it. Without a consent answer nothing is recorded. A failure never reaches the
// caller.
class AnalyticsSink {
public:
    struct Event {
        double time;
        std::string event;
        std::string screen;
        bool recorded = false;  // went into the usage statistics (the file, where one is set)
    };
    static AnalyticsSink& Of(Runtime& rt);
    void SetFile(const std::string& path);  // empty: memory only
    const std::string& file() const { return file_; }
    static std::string DefaultFile();
    void Log(std::string_view event, std::string_view screen) noexcept;
    // The player's choice, asked at every event (the game keeps it in its store).
    std::function<bool()> consent;
    const std::vector<Event>& events() const { return events_; }
    std::function<void(const Event&)> listener;
    // True once the file could not be written (events are then kept in memory only).
    bool fileFailed() const { return failed_; }

private:
    bool Append(const Event& e);  // false when the file could not be written
    static std::string WallClockUtc();
    std::vector<Event> events_;
    std::string file_;
    bool failed_ = false;
};

class CustomAnalytics {
public:
    static void logLevelStarted(std::string_view event, std::string_view screen);
};

inline constexpr const char* kDefaultStoreLink = "https://play.example.com/store/apps/skyshift";
inline constexpr const char* kDefaultPublisherLink =
    "https://play.example.com/store/apps/dev/skyshift-team";

// The advertising facade (house-ad placeholders only).
class ZorvexAds {
public:
    static ZorvexAds& Instance();
    void ShowSmartBanner();
    void ShowBigBannerTopLeft();
    void ShowBigBannerTopRight();
    void HideBanners();
    void RateUs();
    void MoreApps();
    // What is showing, for the renderer: "smart", "bigTopLeft", "bigTopRight" or empty.
    std::string banner;
    std::vector<std::string> calls;
    std::function<void(const std::string&)> listener;
    void Record(const std::string& call);
};

// Icon ad: the host draws a placeholder while it is shown.
class ZorvexIconAd : public Component {
    SKY_COMPONENT(ZorvexIconAd)
public:
    bool shown = true;
    void HideIcon();
    void ShowIcon();
    void fields(FieldVisitor& v) override { v.field("shown", shown); }
};

// A native ad slot: its presence is what matters to the screens that look for it.
class ZorvexNativeAd : public Component {
    SKY_COMPONENT(ZorvexNativeAd)
public:
    std::string slot = "default";
    void fields(FieldVisitor& v) override { v.field("slot", slot); }
};

// Addresses come from settings; only http and https addresses are opened, by starting the
// system opener directly (never a shell). The headless runner only records them.
class AppLinks {
public:
    static void OpenStorePage();
    static void OpenPublisherPage();
};

class Application {
public:
    static void Quit();
    // True when the address was accepted (http or https) and handed to the opener.
    static bool OpenURL(const std::string& url);
    // Why an address is not opened, or empty when it may be.
    static std::string WhyRefused(const std::string& url);
    struct State {
        bool launchOpener = false;  // the window sets this; headless runs only record
        std::vector<std::string> opened;
        std::function<void(const std::string&)> listener;
        std::vector<int> children;  // openers not yet collected
    };
    static State& state();
};

// Where this run keeps what it stores on this machine, for the privacy screen; the front-end
// fills it in. An empty path: kept in memory only (or not kept at all).
struct StoragePlaces {
    std::string progress, settings, statistics, log, clockMark;
};

// Settings: assets/settings.json, overridden by $XDG_CONFIG_HOME/skyshift/settings.json.
//
// Three layers, read as one: the defaults, the player's own file over them, and values set for
// this run only (the command line's) over both. A change the player makes (Change*) applies at
// once and, when saving is on, is written to the player's file atomically (docs/controls.md);
// only the player's own values are written, never the defaults or the run's values.
class Settings {
public:
    Settings();
    ~Settings();
    static Settings& Of(Runtime& rt);
    // Loads defaults then the user's file over them. A damaged file is reported, ignored and
    // left untouched; a user value of the wrong kind keeps the default. False when anything
    // was reported (problems() lists it); the settings are usable either way.
    bool Load(const std::string& defaultsFile, const std::string& userFile);
    const std::vector<std::string>& problems() const { return problems_; }
    static std::string DefaultUserFile();
    std::string Text(const std::string& key, const std::string& fallback = {}) const;
    double Number(const std::string& key, double fallback = 0) const;
    // The same held to [lo, hi]: a value outside is logged and the nearest bound is used.
    double Number(const std::string& key, double fallback, double lo, double hi) const;
    bool Flag(const std::string& key, bool fallback = false) const;
    // A list of texts (a control's keys); a value that is not one reads as `fallback`.
    std::vector<std::string> List(const std::string& key,
                                  const std::vector<std::string>& fallback = {}) const;
    // For this run only: read like the file's values, never saved. The player's own Change of
    // the same key later takes its place.
    void SetText(const std::string& key, const std::string& value);
    void SetNumber(const std::string& key, double v);
    void SetFlag(const std::string& key, bool v);
    bool SetForRun(const std::string& key) const { return forRun_.count(key) > 0; }
    // The player's change: applies at once and is saved (when saving is on). False when the file
    // could not be written (logged; the change still holds for the run).
    bool ChangeText(const std::string& key, const std::string& value);
    bool ChangeNumber(const std::string& key, double v);
    bool ChangeFlag(const std::string& key, bool v);
    bool ChangeList(const std::string& key, const std::vector<std::string>& value);
    // Changes between Hold and Release are written once, together.
    void Hold() { ++held_; }
    bool Release();
    // The names in a group of settings ("bindings.operations": the keys that press buttons).
    std::vector<std::string> KeysOf(const std::string& group) const;
    // Takes the player's own value of `key` away (the default shows again), saved as a change.
    bool Reset(const std::string& key);
    // Whether changes are written to the player's file: off for runs that keep nothing (a
    // screenshot, a console run on a store in memory).
    void SetSaving(bool on) { saving_ = on; }
    bool saving() const { return saving_; }
    const std::string& userFile() const;
    // Counts every change, so a reader can tell its copy is stale.
    unsigned revision() const { return revision_; }
    // The raw merged document (bindings and other nested settings), as JSON text.
    std::string raw;

private:
    struct Docs;
    bool Change(const std::string& key, const std::string& json);
    bool Save();
    void Flatten(bool report);
    std::unique_ptr<Docs> docs_;
    std::map<std::string, std::string> text_;
    std::map<std::string, double> numbers_;
    std::map<std::string, bool> flags_;
    std::map<std::string, std::string> forRun_;  // key: its value as JSON
    std::vector<std::string> problems_;
    bool saving_ = false;
    int held_ = 0;
    bool pending_ = false;
    unsigned revision_ = 0;
};

}  // namespace sky
