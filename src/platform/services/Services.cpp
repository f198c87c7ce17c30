#include "platform/services/Services.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"

extern char** environ;

namespace sky {

SKY_REGISTER_COMPONENT(ZorvexIconAd);
SKY_REGISTER_COMPONENT(ZorvexNativeAd);

namespace {
std::filesystem::path XdgDir(const char* var, const char* fallback) {
    if (const char* x = std::getenv(var); x && *x) return std::filesystem::path(x) / "skyshift";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / fallback / "skyshift";
    return std::filesystem::temp_directory_path() / "skyshift";
}
}  // namespace

// --- analytics ---------------------------------------------------------------------------

AnalyticsSink& AnalyticsSink::Of(Runtime& rt) { return rt.global<AnalyticsSink>(); }

std::string AnalyticsSink::DefaultFile() { return (XdgDir("XDG_STATE_HOME", ".local/state") / "analytics.jsonl").string(); }

void AnalyticsSink::SetFile(const std::string& path) {
    file_ = path;
    failed_ = false;
}

void AnalyticsSink::Log(std::string_view event, std::string_view screen) {
    Event e{Time::timeAsDouble(), std::string(event), std::string(screen)};
    events_.push_back(e);
    if (listener) listener(e);
    if (file_.empty() || failed_) return;
    try {
        std::filesystem::create_directories(std::filesystem::path(file_).parent_path());
        // Created readable by the owner only.
        const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) throw std::runtime_error("cannot open");
        const std::string line =
            nlohmann::json{{"time", e.time}, {"event", e.event}, {"screen", e.screen}}.dump() + "\n";
        const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        ::close(fd);
        if (!ok) throw std::runtime_error("cannot write");
    } catch (const std::exception& ex) {
        failed_ = true;  // logged once; the game goes on
        log::Warn("analytics: {} {}: {}", file_, ex.what(), "events are kept in memory only");
    }
}

void CustomAnalytics::logLevelStarted(std::string_view event, std::string_view screen) {
    AnalyticsSink::Of(Runtime::Current()).Log(event, screen);
}

// --- ads ---------------------------------------------------------------------------------

ZorvexAds& ZorvexAds::Instance() { return Runtime::Current().global<ZorvexAds>(); }
void ZorvexAds::Record(const std::string& call) {
    calls.push_back(call);
    if (listener) listener(call);
}
void ZorvexAds::ShowSmartBanner() {
    banner = "smart";
    Record("ShowSmartBanner");
}
void ZorvexAds::ShowBigBannerTopLeft() {
    banner = "bigTopLeft";
    Record("ShowBigBannerTopLeft");
}
void ZorvexAds::ShowBigBannerTopRight() {
    banner = "bigTopRight";
    Record("ShowBigBannerTopRight");
}
void ZorvexAds::HideBanners() {
    banner.clear();
    Record("HideBanners");
}
void ZorvexAds::RateUs() { Record("RateUs"); }
void ZorvexAds::MoreApps() { Record("MoreApps"); }

void ZorvexIconAd::HideIcon() {
    shown = false;
    ZorvexAds::Instance().calls.push_back("HideIcon");
    if (ZorvexAds::Instance().listener) ZorvexAds::Instance().listener("HideIcon");
}
void ZorvexIconAd::ShowIcon() {
    shown = true;
    ZorvexAds::Instance().calls.push_back("ShowIcon");
    if (ZorvexAds::Instance().listener) ZorvexAds::Instance().listener("ShowIcon");
}

// --- links and the application -----------------------------------------------------------

Application::State& Application::state() { return Runtime::Current().global<State>(); }

void Application::Quit() { Runtime::Current().Quit(); }

bool Application::OpenURL(const std::string& url) {
    const bool http = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    const bool clean = url.find_first_of(" \t\r\n\"'`\\") == std::string::npos;
    if (!http || !clean || url.size() > 2048) {
        log::Warn("link refused (only plain http and https addresses are opened): {}", url);
        return false;
    }
    State& s = state();
    s.opened.push_back(url);
    if (s.listener) s.listener(url);
    if (!s.launchOpener) return true;
    // The address is one argument of the opener; no shell ever sees it.
    pid_t pid = 0;
    char opener[] = "xdg-open";
    std::string arg = url;
    char* argv[] = {opener, arg.data(), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        log::Warn("could not start xdg-open for {}", url);
        return false;
    }
    return true;
}

void AppLinks::OpenStorePage() {
    Application::OpenURL(Settings::Of(Runtime::Current()).Text("links.store", "https://play.example.com/skyshift"));
}
void AppLinks::OpenPublisherPage() {
    Application::OpenURL(Settings::Of(Runtime::Current()).Text("links.publisher", "https://play.example.com/publisher"));
}

// --- settings ----------------------------------------------------------------------------

Settings& Settings::Of(Runtime& rt) { return rt.global<Settings>(); }

std::string Settings::DefaultUserFile() { return (XdgDir("XDG_CONFIG_HOME", ".config") / "settings.json").string(); }

void Settings::Load(const std::string& defaultsFile, const std::string& userFile) {
    nlohmann::json merged = nlohmann::json::object();
    auto read = [&](const std::string& f, bool user) {
        if (f.empty()) return;
        std::ifstream in(f);
        if (!in) {
            if (!user) log::Warn("settings: {} cannot be read; built-in defaults used", f);
            return;
        }
        try {
            auto j = nlohmann::json::parse(in);
            if (!j.is_object()) throw std::runtime_error("expected an object");
            merged.merge_patch(j);
        } catch (const std::exception& e) {
            log::Warn("settings: {} is damaged ({}); it is ignored and left as it is", f, e.what());
        }
    };
    read(defaultsFile, false);
    read(userFile, true);
    raw = merged.dump();
    // Flatten "a": {"b": 1} to "a.b".
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& j, const std::string& prefix) {
        for (auto& [k, v] : j.items()) {
            const std::string key = prefix.empty() ? k : prefix + "." + k;
            if (v.is_object()) walk(v, key);
            else if (v.is_string()) text_[key] = v.template get<std::string>();
            else if (v.is_boolean()) flags_[key] = v.get<bool>();
            else if (v.is_number()) numbers_[key] = v.get<double>();
        }
    };
    walk(merged, "");
}

std::string Settings::Text(const std::string& k, const std::string& f) const {
    auto it = text_.find(k);
    return it == text_.end() ? f : it->second;
}
double Settings::Number(const std::string& k, double f) const {
    auto it = numbers_.find(k);
    return it == numbers_.end() ? f : it->second;
}
bool Settings::Flag(const std::string& k, bool f) const {
    auto it = flags_.find(k);
    return it == flags_.end() ? f : it->second;
}

}  // namespace sky
