#include "platform/services/Services.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/core/JsonText.h"
#include "platform/core/Paths.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/TextFile.h"

extern char** environ;

namespace sky {

SKY_REGISTER_COMPONENT(ZorvexIconAd);
SKY_REGISTER_COMPONENT(ZorvexNativeAd);

// --- analytics ---------------------------------------------------------------------------

AnalyticsSink& AnalyticsSink::Of(Runtime& rt) {
    return rt.global<AnalyticsSink>();
}

std::string AnalyticsSink::DefaultFile() {
    const std::filesystem::path dir = paths::StateDir();
    return dir.empty() ? std::string() : (dir / "analytics.jsonl").string();
}

void AnalyticsSink::SetFile(const std::string& path) {
    file_ = path;
    failed_ = false;
}

void AnalyticsSink::Log(std::string_view event, std::string_view screen) noexcept {
    // Whatever goes wrong here (the file, a listener, memory) stays here: the game's button
    // handler that logged the event goes on.
    try {
        Event e{Time::timeAsDouble(), std::string(event), std::string(screen)};
        bool allowed = false;
        try {
            allowed = consent && consent();
        } catch (const std::exception& ex) {
            log::Warn("analytics: the consent could not be read: {}; nothing is recorded",
                      ex.what());
        }
        // Nothing reaches the statistics file unless the player allowed it.
        e.recorded = allowed && (file_.empty() || (!failed_ && Append(e)));
        events_.push_back(e);
        try {
            if (listener) listener(e);
        } catch (const std::exception& ex) {
            log::Warn("analytics: a listener failed: {}", ex.what());
        }
    } catch (...) {
        failed_ = true;
    }
}

bool AnalyticsSink::Append(const Event& e) {
    paths::MakePrivateDirs(std::filesystem::path(file_).parent_path());
    const int fd = paths::OpenPrivate(file_, O_WRONLY | O_CREAT | O_APPEND);
    bool ok = fd >= 0;
    if (ok) {
        const std::string line =
            DumpJson(nlohmann::json{
                {"time", WallClockUtc()}, {"event", e.event}, {"screen", e.screen}}) +
            "\n";
        // One write of the whole line: O_APPEND keeps lines whole even with another writer.
        ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        ::close(fd);
    }
    if (!ok) {
        failed_ = true;  // reported once; events are still kept in memory
        log::Warn("analytics: cannot write {}: {}; events are kept in memory only", file_,
                  std::strerror(errno));
    }
    return ok;
}

std::string AnalyticsSink::WallClockUtc() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

void CustomAnalytics::logLevelStarted(std::string_view event, std::string_view screen) {
    AnalyticsSink::Of(Runtime::Current()).Log(event, screen);
}

// --- ads ---------------------------------------------------------------------------------

ZorvexAds& ZorvexAds::Instance() {
    return Runtime::Current().global<ZorvexAds>();
}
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
// The rating and more-games pages come from the ad configuration in settings ("ads.rateUs",
// "ads.moreApps"), falling back to the store links.
void ZorvexAds::RateUs() {
    Record("RateUs");
    const Settings& s = Settings::Of(Runtime::Current());
    Application::OpenURL(s.Text("ads.rateUs", s.Text("links.store", kDefaultStoreLink)));
}
void ZorvexAds::MoreApps() {
    Record("MoreApps");
    const Settings& s = Settings::Of(Runtime::Current());
    Application::OpenURL(s.Text("ads.moreApps", s.Text("links.publisher", kDefaultPublisherLink)));
}

void ZorvexIconAd::HideIcon() {
    shown = false;
    ZorvexAds::Instance().Record("HideIcon");
}
void ZorvexIconAd::ShowIcon() {
    shown = true;
    ZorvexAds::Instance().Record("ShowIcon");
}

// --- links and the application -----------------------------------------------------------

Application::State& Application::state() {
    return Runtime::Current().global<State>();
}

void Application::Quit() {
    Runtime::Current().Quit();
}

namespace {
bool IsAlnum(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool IsHex(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// A host name (labels of letters, digits and inner hyphens) or a bracketed IPv6 literal, with
// an optional port.
bool IsHostAndPort(std::string_view a) {
    std::string_view host = a;
    std::string_view port;
    if (!a.empty() && a.front() == '[') {
        const auto close = a.find(']');
        if (close == std::string_view::npos || close == 1) return false;
        for (unsigned char c : a.substr(1, close - 1))
            if (!IsHex(c) && c != ':' && c != '.') return false;
        host = {};
        const std::string_view after = a.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return false;
            port = after.substr(1);
            if (port.empty()) return false;
        }
    } else if (const auto colon = a.find(':'); colon != std::string_view::npos) {
        host = a.substr(0, colon);
        port = a.substr(colon + 1);
        if (port.empty()) return false;
    }
    if (!port.empty()) {
        if (port.size() > 5) return false;
        for (unsigned char c : port)
            if (c < '0' || c > '9') return false;
        if (std::stoi(std::string(port)) > 65535) return false;
    }
    if (a.front() == '[') return true;
    if (host.empty() || host.size() > 253) return false;
    std::size_t label = 0;
    for (std::size_t i = 0; i <= host.size(); ++i) {
        if (i == host.size() || host[i] == '.') {
            if (label == 0 || label > 63 || host[i - 1] == '-' || host[i - label] == '-')
                return false;
            label = 0;
        } else if (IsAlnum(static_cast<unsigned char>(host[i])) || host[i] == '-') {
            ++label;
        } else {
            return false;
        }
    }
    return true;
}
}  // namespace

std::string Application::WhyRefused(const std::string& url) {
    std::size_t rest = 0;
    if (url.rfind("https://", 0) == 0)
        rest = 8;
    else if (url.rfind("http://", 0) == 0)
        rest = 7;
    else
        return "only http and https addresses are opened";
    if (url.size() > 2048) return "longer than 2048 characters";
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return "spaces and control characters are not allowed";
    // The address is parsed as a URL: scheme, host, then a path, a query and a fragment made
    // only of the characters a URL may carry unescaped. The shell's and the opener's special
    // characters ($ ( ) ; | ! * ' " ` \ < > and the like) must arrive percent-escaped, or the
    // address is refused: nothing unusual reaches another program.
    const std::size_t hostEnd = url.find_first_of("/?#", rest);
    const std::string_view authority = std::string_view(url).substr(
        rest, hostEnd == std::string::npos ? std::string::npos : hostEnd - rest);
    if (authority.empty()) return "no host";
    if (authority.find('@') != std::string_view::npos) return "a user name before the host";
    if (!IsHostAndPort(authority)) return "not a host name";
    enum class Part { Path, Query, Fragment } part = Part::Path;
    for (std::size_t i = hostEnd == std::string::npos ? url.size() : hostEnd; i < url.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (c == '%') {
            if (i + 2 >= url.size() || !IsHex(static_cast<unsigned char>(url[i + 1])) ||
                !IsHex(static_cast<unsigned char>(url[i + 2])))
                return "a % that does not start an escape";
            i += 2;
            continue;
        }
        if (c == '?' && part == Part::Path) {
            part = Part::Query;
            continue;
        }
        if (c == '#' && part != Part::Fragment) {
            part = Part::Fragment;
            continue;
        }
        const bool plain = IsAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/' ||
                           c == ':' || c == '@' || c == '=' || c == '+' || c == ',';
        // The query's separators, and a '?' inside a query or fragment.
        const bool inQuery = part != Part::Path && (c == '&' || c == '?');
        if (!plain && !inQuery)
            return std::string("a character that must be escaped in a web address: ") +
                   (c < 0x80 ? std::string(1, static_cast<char>(c))
                             : std::string("a non-ASCII byte"));
    }
    return {};
}

bool Application::OpenURL(const std::string& url) {
    if (const std::string why = WhyRefused(url); !why.empty()) {
        log::Warn(
            "link refused ({}): {}", why,
            nlohmann::json(url).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        return false;
    }
    State& s = state();
    s.opened.push_back(url);
    if (s.listener) s.listener(url);
    if (!s.launchOpener) return true;
    // Openers that finished earlier are collected here, so none is left behind as a zombie.
    std::erase_if(s.children, [](pid_t p) { return ::waitpid(p, nullptr, WNOHANG) != 0; });
    // The address is one argument of the opener; no shell ever sees it.
    pid_t pid = 0;
    char opener[] = "xdg-open";
    std::string arg = url;
    char* argv[] = {opener, arg.data(), nullptr};
    if (const int err = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ); err != 0) {
        log::Warn("could not start xdg-open for {}: {}", url, std::strerror(err));
        return false;
    }
    s.children.push_back(pid);
    return true;
}

void AppLinks::OpenStorePage() {
    Application::OpenURL(Settings::Of(Runtime::Current()).Text("links.store", kDefaultStoreLink));
}
void AppLinks::OpenPublisherPage() {
    Application::OpenURL(
        Settings::Of(Runtime::Current()).Text("links.publisher", kDefaultPublisherLink));
}

// --- settings ----------------------------------------------------------------------------

Settings& Settings::Of(Runtime& rt) {
    return rt.global<Settings>();
}

std::string Settings::DefaultUserFile() {
    const std::filesystem::path dir = paths::ConfigDir();
    return dir.empty() ? std::string() : (dir / "settings.json").string();
}

namespace {
// A settings file is a few hundred bytes; a megabyte is plenty for any hand-written one.
constexpr std::uintmax_t kMaxSettingsBytes = 1u << 20;

// What kind of value a setting holds; a user's value must be of the same kind as the default.
const char* KindOf(const nlohmann::json& v) {
    if (v.is_object()) return "a group";
    if (v.is_string()) return "text";
    if (v.is_boolean()) return "true or false";
    if (v.is_number()) return "a number";
    if (v.is_array()) return "a list";
    return "null";
}
// Takes `user` into `into` where the kinds agree; `path` names the setting for the log.
// `problems` null: already reported.
void MergeChecked(nlohmann::json& into, const nlohmann::json& user, const std::string& file,
                  const std::string& path, std::vector<std::string>* problems) {
    for (auto& [k, v] : user.items()) {
        const std::string key = path.empty() ? k : path + "." + k;
        auto it = into.find(k);
        if (it == into.end() || it->is_null()) {
            into[k] = v;
        } else if (it->is_object() && v.is_object()) {
            MergeChecked(*it, v, file, key, problems);
        } else if (std::string_view(KindOf(*it)) != KindOf(v)) {
            if (!problems) continue;
            problems->push_back(file + ": \"" + key + "\" should be " + KindOf(*it));
            log::Warn("settings: {}: \"{}\" should be {}, not {}; the default is used", file, key,
                      KindOf(*it), KindOf(v));
        } else {
            *it = v;
        }
    }
}
}  // namespace

struct Settings::Docs {
    nlohmann::json defaults = nlohmann::json::object();
    nlohmann::json user = nlohmann::json::object();  // the player's file as it was read
    nlohmann::json merged = nlohmann::json::object();
    std::string userFile;
    bool userDamaged = false;  // the file could not be read: moved aside before the first save
};

Settings::Settings() : docs_(std::make_unique<Docs>()) {}
Settings::~Settings() = default;

const std::string& Settings::userFile() const {
    return docs_->userFile;
}

bool Settings::Load(const std::string& defaultsFile, const std::string& userFile) {
    problems_.clear();
    forRun_.clear();
    *docs_ = Docs{};
    docs_->userFile = userFile;
    // Files are only ever read here: a damaged one is left exactly as it is for the player to fix
    // (a later change moves it aside first, see Save).
    auto read = [&](const std::string& f, bool user) {
        if (f.empty()) return;
        std::error_code ec;
        const auto st = std::filesystem::symlink_status(f, ec);
        if (user && st.type() == std::filesystem::file_type::not_found) return;  // the usual case
        const char* fallback = user ? "the defaults are used" : "built-in defaults are used";
        // Only a regular file is read, opened without blocking and checked before reading: a
        // named pipe, a device or a folder in its place is reported, and the start goes on.
        std::string text, why;
        if (!ReadTextFile(f, &text, &why, kMaxSettingsBytes)) {
            problems_.push_back(why);
            log::Warn("settings: {}; {}", why, fallback);
            if (user) docs_->userDamaged = true;
            return;
        }
        nlohmann::json j;
        if (ParseJson(text, f, &j, &why) && !j.is_object()) why = f + ": expected an object";
        if (!j.is_object()) {
            problems_.push_back(why);
            log::Warn("settings: {} is damaged ({}); it is ignored and left as it is, {}", f,
                      why.substr(f.size() + 2), fallback);
            if (user) docs_->userDamaged = true;
            return;
        }
        if (user)
            docs_->user = std::move(j);
        else
            docs_->defaults = std::move(j);
    };
    read(defaultsFile, false);
    read(userFile, true);
    Flatten(true);
    ++revision_;
    return problems_.empty();
}

// The merged document and its flat keys ("a": {"b": 1} read as "a.b"), then the run's values.
void Settings::Flatten(bool report) {
    text_.clear();
    numbers_.clear();
    flags_.clear();
    docs_->merged = docs_->defaults;
    const nlohmann::json& merged = docs_->merged;
    // Values of the wrong kind are reported once, when the file is read.
    MergeChecked(docs_->merged, docs_->user, docs_->userFile, "", report ? &problems_ : nullptr);
    raw = DumpJson(merged);
    std::function<void(const nlohmann::json&, const std::string&)> walk =
        [&](const nlohmann::json& j, const std::string& prefix) {
            for (auto& [k, v] : j.items()) {
                const std::string key = prefix.empty() ? k : prefix + "." + k;
                if (v.is_object())
                    walk(v, key);
                else if (v.is_string())
                    text_[key] = v.template get<std::string>();
                else if (v.is_boolean())
                    flags_[key] = v.get<bool>();
                else if (v.is_number())
                    numbers_[key] = v.get<double>();
            }
        };
    walk(merged, "");
    for (const auto& [key, json] : forRun_) {
        const nlohmann::json v = nlohmann::json::parse(json);
        if (v.is_string())
            text_[key] = v.get<std::string>();
        else if (v.is_boolean())
            flags_[key] = v.get<bool>();
        else if (v.is_number())
            numbers_[key] = v.get<double>();
    }
}

void Settings::SetText(const std::string& key, const std::string& value) {
    forRun_[key] =
        nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text_[key] = value;
    ++revision_;
}
void Settings::SetNumber(const std::string& key, double v) {
    forRun_[key] = nlohmann::json(v).dump();
    numbers_[key] = v;
    ++revision_;
}
void Settings::SetFlag(const std::string& key, bool v) {
    forRun_[key] = v ? "true" : "false";
    flags_[key] = v;
    ++revision_;
}

namespace {
// "a.b" names "b" inside the group "a".
std::vector<std::string> KeyPath(const std::string& key) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t dot; (dot = key.find('.', from)) != std::string::npos; from = dot + 1)
        parts.push_back(key.substr(from, dot - from));
    parts.push_back(key.substr(from));
    return parts;
}
// A whole number is written as one (1280, not 1280.0).
nlohmann::json NumberJson(double v) {
    if (v == std::floor(v) && std::fabs(v) < 1e15) return static_cast<std::int64_t>(v);
    return v;
}
}  // namespace

bool Settings::Change(const std::string& key, const std::string& json) {
    nlohmann::json* at = &docs_->user;
    const auto parts = KeyPath(key);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        nlohmann::json& next = (*at)[parts[i]];
        if (!next.is_object()) next = nlohmann::json::object();  // a wrong kind is replaced
        at = &next;
    }
    if (json.empty())
        at->erase(parts.back());
    else
        (*at)[parts.back()] = nlohmann::json::parse(json);
    forRun_.erase(key);
    Flatten(false);
    ++revision_;
    return Save();
}

bool Settings::ChangeText(const std::string& key, const std::string& value) {
    return Change(
        key, nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}
bool Settings::ChangeNumber(const std::string& key, double v) {
    if (!std::isfinite(v)) {
        log::Warn("settings: {} cannot be {}; it is left as it was", key, v);
        return false;
    }
    return Change(key, NumberJson(v).dump());
}
bool Settings::ChangeFlag(const std::string& key, bool v) {
    return Change(key, v ? "true" : "false");
}
bool Settings::ChangeList(const std::string& key, const std::vector<std::string>& value) {
    return Change(
        key, nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}
bool Settings::Reset(const std::string& key) {
    return Change(key, "");
}

std::vector<std::string> Settings::List(const std::string& key,
                                        const std::vector<std::string>& fallback) const {
    const nlohmann::json* at = &docs_->merged;
    for (const auto& part : KeyPath(key)) {
        if (!at->is_object() || !at->contains(part)) return fallback;
        at = &(*at)[part];
    }
    if (!at->is_array()) return fallback;
    std::vector<std::string> out;
    for (const auto& v : *at) {
        if (!v.is_string()) return fallback;
        out.push_back(v.get<std::string>());
    }
    return out;
}

// Only the player's own values are written; the defaults stay in the game's file. A file that
// could not be read is moved aside first (named in the log), never written over.
bool Settings::Release() {
    if (held_ > 0) --held_;
    if (held_ > 0 || !pending_) return true;
    return Save();
}

std::vector<std::string> Settings::KeysOf(const std::string& group) const {
    const nlohmann::json* at = &docs_->merged;
    for (const auto& part : KeyPath(group)) {
        if (!at->is_object() || !at->contains(part)) return {};
        at = &(*at)[part];
    }
    std::vector<std::string> out;
    if (at->is_object())
        for (auto& [k, v] : at->items()) out.push_back(k);
    return out;
}

bool Settings::Save() {
    Docs& d = *docs_;
    pending_ = held_ > 0;
    if (pending_ || !saving_ || d.userFile.empty()) return true;
    if (d.userDamaged) {
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&now, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
        const std::string aside = d.userFile + ".damaged-" + stamp;
        std::error_code ec;
        if (std::filesystem::symlink_status(d.userFile, ec).type() ==
            std::filesystem::file_type::regular) {
            std::filesystem::rename(d.userFile, aside, ec);
            if (ec) {
                log::Warn(
                    "settings: {} is damaged and cannot be moved aside ({}); the change holds "
                    "for this run and is not saved",
                    d.userFile, ec.message());
                return false;
            }
            log::Warn("settings: the damaged {} is kept as {}; the changed settings are saved",
                      d.userFile, aside);
        } else if (std::filesystem::exists(std::filesystem::symlink_status(d.userFile, ec))) {
            log::Warn(
                "settings: {} is not a regular file; the change holds for this run and is not "
                "saved",
                d.userFile);
            return false;
        }
        d.userDamaged = false;
    }
    std::string why;
    if (!paths::WriteFileAtomically(d.userFile, DumpJson(d.user, 2) + "\n", &why)) {
        log::Warn("settings: {}; the change holds for this run and is not saved", why);
        return false;
    }
    return true;
}

std::string Settings::Text(const std::string& k, const std::string& f) const {
    auto it = text_.find(k);
    return it == text_.end() ? f : it->second;
}
double Settings::Number(const std::string& k, double f) const {
    auto it = numbers_.find(k);
    return it == numbers_.end() ? f : it->second;
}
double Settings::Number(const std::string& k, double f, double lo, double hi) const {
    const double v = Number(k, f);
    if (v >= lo && v <= hi) return v;
    const double held = v < lo ? lo : hi;
    log::Warn("settings: {} {} is outside {} to {}; {} is used", k, v, lo, hi, held);
    return held;
}
bool Settings::Flag(const std::string& k, bool f) const {
    auto it = flags_.find(k);
    return it == flags_.end() ? f : it->second;
}

}  // namespace sky
