#include "app/GameHost.h"

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>

#include "app/console/Script.h"
#include "menus/OptionsMenu.h"
#include "platform/core/JsonText.h"
#include "platform/core/TextFile.h"
#include "platform/input/Input.h"
#include "platform/render/Catalog.h"
#include "platform/services/Services.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Gui.h"
#include "progress/Consent.h"
#include "progress/Keys.h"
#include "progress/Missions.h"

namespace skyshift {

using namespace sky;

namespace {
// Refreshes the store's last-good backup whenever a new scene starts, so a store damaged later
// is restored to a recent state.
class BackupOnSceneChange : public System {
public:
    explicit BackupOnSceneChange(std::shared_ptr<PreferenceStore> store)
        : store_(std::move(store)) {}
    void SceneChanged() override {
        if (store_ && !store_->path().empty()) store_->Backup();
    }

private:
    std::shared_ptr<PreferenceStore> store_;
};
}  // namespace

GameHost::GameHost() = default;
GameHost::~GameHost() {
    if (rt_) Checkpoint();
    rt_.reset();
}

std::optional<std::chrono::system_clock::time_point> GameHost::LocalToUtc(const std::string& text,
                                                                          std::string* why) {
    int y, mo, d, h, mi, s;
    if (!console::ParseDateTime(text, &y, &mo, &d, &h, &mi, &s)) {
        if (why) *why = "expected a date-time YYYY-MM-DDTHH:MM:SS";
        return std::nullopt;
    }
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    tm.tm_wday = -1;  // mktime sets it on success: -1 is also the moment 1969-12-31 23:59:59 UTC
    const std::time_t t = std::mktime(&tm);
    if (tm.tm_wday == -1 || !TrustedClock::Holds(static_cast<double>(t))) {
        if (why) *why = "outside the times the clock can hold (" + TrustedClock::Range() + ")";
        return std::nullopt;
    }
    return std::chrono::system_clock::from_time_t(t);
}

std::string GameHost::LocalNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

bool GameHost::Init(const HostOptions& o, std::string* error) {
    options_ = o;
    RuntimeOptions ro;
    ro.assetsDir = o.assets;
    ro.seed = o.seed;
    ro.looks = o.looks;
    rt_ = std::make_unique<Runtime>(ro);
    Runtime& rt = *rt_;

    // The store first: nothing else may start on a store we were refused.
    if (o.store) {
        PreferenceStore::OpenResult res{};
        store_ = PreferenceStore::Open(*o.store, &res);
        if (!store_) {
            if (error) *error = "store " + o.store->string() + ": " + res.message;
            return false;
        }
    } else {
        store_ = PreferenceStore::InMemory();
        for (const auto& e : o.preload) {
            const bool ok = e.type == PreferenceStore::Type::Int ? store_->SetInt(e.key, e.i)
                            : e.type == PreferenceStore::Type::Float
                                ? store_->SetFloat(e.key, e.f)
                                : store_->SetString(e.key, e.s);
            if (!ok) {
                if (error) *error = "the store refused the starting key " + e.key;
                return false;
            }
        }
    }
    startStore_ = store_->All();
    // An answer given up front is stored as the player's own would be, before anything runs; a
    // recording names it on its run line (consent=...), so the store it started from stays as it
    // was.
    if (o.consent && !store_->SetInt(keys::AnalyticsConsent, *o.consent)) {
        if (error) *error = "the store refused the consent answer";
        return false;
    }
    rt.Provide<PreferenceStore>(store_);
    store_->SetBackupOnSave(true);
    auto backups = std::make_shared<BackupOnSceneChange>(store_);
    rt.Provide<BackupOnSceneChange>(backups);
    rt.AddSystem(backups.get());

    // The clock's mark lives beside the store (never in the game's keys); an in-memory run keeps
    // none.
    std::filesystem::path mark;
    if (o.store) mark = o.store->string() + ".clock";
    clock_ = std::make_shared<TrustedClock>(mark);
    if (o.clock) {
        std::string why;
        auto utc = LocalToUtc(*o.clock, &why);
        if (!utc) {
            if (error) *error = "bad --clock \"" + *o.clock + "\": " + why;
            return false;
        }
        clock_->Set(*utc);
    }
    rt.Provide<TrustedClock>(clock_);

    Settings& settings = Settings::Of(rt);
    const std::string userSettings =
        o.userSettings.empty() ? Settings::DefaultUserFile() : o.userSettings;
    if (userSettings.empty())
        log::Warn(
            "settings: this account has no home folder (and no XDG_CONFIG_HOME); the "
            "defaults are used");
    settings.Load((rt.assetsDir() / "settings.json").string(), userSettings);
    // A run that keeps no progress keeps no settings either: the player's changes are written
    // only where the store is a file.
    settings.SetSaving(o.store.has_value());
    OptionsMenu::ApplyToUi(rt);
    // Given for the run, a language beats the setting and is not saved; the console plays in
    // English unless told otherwise, so its texts read the same on every machine.
    if (!o.language.empty()) settings.SetText("language", o.language);
    OptionsMenu::ApplyLanguage(rt, o.playerLanguage || !o.language.empty());
    garage_ = !o.garage.empty() ? o.garage : settings.Text("garage", "browse");
    if (garage_ != "browse" && garage_ != "custom") {
        log::Warn("settings: garage \"{}\" is neither browse nor custom; browse is used", garage_);
        garage_ = "browse";
    }
    if (o.analyticsFile) {
        const std::string statistics =
            o.statisticsFile.empty() ? AnalyticsSink::DefaultFile() : o.statisticsFile.string();
        if (statistics.empty())
            log::Warn(
                "analytics: this account has no home folder (and no XDG_STATE_HOME); "
                "usage statistics are kept in memory only");
        AnalyticsSink::Of(rt).SetFile(statistics);
    }
    Consent::Attach(rt);
    auto places = std::make_shared<StoragePlaces>();
    places->progress = store_->path().string();
    places->settings = userSettings;
    places->statistics = AnalyticsSink::Of(rt).file();
    places->log = log::FilePath().string();
    places->clockMark = mark.string();
    rt.Provide<StoragePlaces>(places);

    std::string err;
    // The missions' facts: a table that cannot be read stops the start, as a broken scene does.
    if (!Missions::Load(rt, rt.assetsDir() / "missions.json", &err)) {
        if (error) *error = err;
        return false;
    }
    if (!RenderCatalog::LoadDefault(rt, &err)) {
        if (error) *error = err;
        return false;
    }

    // The scene list, in build order; the garage scene has one file per variant.
    const auto index = rt.assetsDir() / "scenes" / "index.json";
    std::string text;
    nlohmann::json j;
    if (!ReadTextFile(index, &text, error) || !ParseJson(text, index.string(), &j, error))
        return false;
    try {
        for (auto& s : j.at("scenes")) {
            std::string file = s.at("file").get<std::string>();
            if (s.contains("variants") && s["variants"].contains(garage_))
                file = s["variants"][garage_].get<std::string>();
            rt.AddScene(s.at("name").get<std::string>(), rt.assetsDir() / "scenes" / file);
        }
    } catch (const std::exception& e) {
        if (error) *error = index.string() + ": " + e.what();
        return false;
    }
    InputState::Of(rt);
    Gui::Of(rt);

    const std::string first = o.startScene.empty() ? rt.sceneNameAt(0) : o.startScene;
    if (!rt.LoadSceneNow(first, &err)) {
        if (error) *error = "scene \"" + first + "\": " + err;
        return false;
    }
    return true;
}

void GameHost::Frame(double seconds) {
    clock_->Tick(std::chrono::duration<double>(seconds));
    rt_->Frame(seconds);
}

void GameHost::RealTimeFrame(double elapsed) {
    clock_->Tick(std::chrono::duration<double>(elapsed));
    rt_->Frame(std::min(elapsed, kMaxRealTimeStep));
}

void GameHost::Checkpoint() {
    if (store_) store_->Save();
    if (clock_) clock_->SaveMark();
}

}  // namespace skyshift
