#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/services/Services.h"
#include "support/Fixture.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// A scratch folder of its own for each test.
class ServicesTest : public testing::Headless {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("skyshift-services-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path dir;
};

TEST_F(ServicesTest, AnalyticsEventsAreAppendedAsJsonLinesAndKeptInMemory) {
    auto& sink = AnalyticsSink::Of(rt());
    const auto file = dir / "state" / "analytics.jsonl";  // the folder is made on first use
    sink.SetFile(file.string());
    sink.consent = [] { return true; };
    CustomAnalytics::logLevelStarted("GamePlay_Success", "3");
    CustomAnalytics::logLevelStarted("Level", "say \"hi\"\n");
    ASSERT_EQ(sink.events().size(), 2u);
    EXPECT_EQ(sink.events()[1].screen, "say \"hi\"\n");

    std::ifstream in(file);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "GamePlay_Success");
    EXPECT_EQ(lines[0]["screen"], "3");
    EXPECT_EQ(lines[1]["screen"], "say \"hi\"\n");
    ASSERT_TRUE(lines[0]["time"].is_string());
    EXPECT_EQ(lines[0]["time"].get<std::string>().size(), 20u);  // 2024-05-01T12:00:00Z
    EXPECT_EQ((fs::status(file).permissions() & fs::perms::all),
              fs::perms::owner_read | fs::perms::owner_write);
}

// Nothing reaches the file without the player's yes: no answer, a no, or an answer that cannot
// be read. Every call is still kept and reported, saying whether it was recorded.
TEST_F(ServicesTest, AnalyticsAreRecordedOnlyWhileTheConsentAllowsIt) {
    auto& sink = AnalyticsSink::Of(rt());
    const auto file = dir / "analytics.jsonl";
    sink.SetFile(file.string());
    std::vector<bool> reported;
    sink.listener = [&](const AnalyticsSink::Event& e) { reported.push_back(e.recorded); };
    bool allowed = false;
    bool broken = false;
    CustomAnalytics::logLevelStarted("NoAnswer", "MainMenu");
    sink.consent = [&] {
        if (broken) throw std::runtime_error("store gone");
        return allowed;
    };
    CustomAnalytics::logLevelStarted("Declined", "MainMenu");
    allowed = true;
    CustomAnalytics::logLevelStarted("Allowed", "MainMenu");
    broken = true;
    log::Capture logs;
    CustomAnalytics::logLevelStarted("Unreadable", "MainMenu");
    EXPECT_EQ(reported, (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(sink.events().size(), 4u);
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line)["event"]);
    EXPECT_EQ(lines, (std::vector<std::string>{"Allowed"}));
    EXPECT_EQ(logs.Count("store gone"), 1);
}

TEST_F(ServicesTest, AFailingAnalyticsFileNeverReachesTheCaller) {
    auto& sink = AnalyticsSink::Of(rt());
    Write("blocker", "a file where a folder should be");
    sink.SetFile((dir / "blocker" / "analytics.jsonl").string());
    sink.consent = [] { return true; };
    sink.listener = [](const AnalyticsSink::Event&) { throw std::runtime_error("listener broke"); };
    log::Capture logs;
    EXPECT_NO_THROW(CustomAnalytics::logLevelStarted("Play", "MainMenu"));
    EXPECT_NO_THROW(CustomAnalytics::logLevelStarted("Back", "MainMenu"));
    EXPECT_EQ(sink.events().size(), 2u);  // still kept for the run
    EXPECT_TRUE(sink.fileFailed());
    EXPECT_EQ(logs.Count("analytics: cannot write"), 1) << ::testing::PrintToString(logs.lines());
    EXPECT_EQ(logs.Count("listener broke"), 2);
}

TEST_F(ServicesTest, OnlyPlainHttpAndHttpsAddressesAreOpened) {
    struct Case {
        std::string url;
        bool opened;
    };
    const Case cases[] = {
        {"https://play.example.com/store/apps/details?id=com.example.skyshift", true},
        {"http://example.com", true},
        {"https://example.com/a%20b", true},
        {"ftp://example.com/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"xdg-open https://example.com", false},
        {"--help", false},
        {" https://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\"; rm -rf ~", false},
        {"https://example.com/'quoted'", false},
        {"https://example.com/`id`", false},
        {"https://example.com/\nsecond", false},
        {"https://example.com/\ttab", false},
        {"https://", false},
        {"https:///no-host", false},
        {"", false},
        {"https://example.com/" + std::string(3000, 'a'), false},
        // Parsed as a URL: a host, a port, and only what a URL carries unescaped.
        {"https://example.com:8080/path?a=1&b=two#part", true},
        {"https://[::1]:8080/", true},
        {"https://example.com/%24%28reboot%29", true},
        {"https://example.com/$(reboot)", false},
        {"https://example.com/a;reboot", false},
        {"https://example.com/a|b", false},
        {"https://example.com/a&b", false},
        {"https://example.com/!x", false},
        {"https://example.com/a*", false},
        {"https://example.com/caf\xc3\xa9", false},
        {"https://example.com/%zz", false},
        {"https://example.com/%4", false},
        {"https://user:pass@example.com/", false},
        {"https://example.com:99999/", false},
        {"https://example.com:/", false},
        {"https://example.com:80a/", false},
        {"https://-example.com/", false},
        {"https://example-.com/", false},
        {"https://example..com/", false},
        {"https://exa_mple.com/", false},
        {"https://[::1/", false},
        {"https://?q", false},
    };
    auto& opened = Application::state().opened;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        log::Capture logs;
        const std::size_t before = opened.size();
        EXPECT_EQ(Application::OpenURL(c.url), c.opened);
        EXPECT_EQ(opened.size(), before + (c.opened ? 1 : 0));
        EXPECT_EQ(logs.Count("link refused"), c.opened ? 0 : 1);
    }
}

TEST_F(ServicesTest, StoreLinksAndAdPagesComeFromSettings) {
    auto& s = Settings::Of(rt());
    ASSERT_TRUE(s.Load((rt().assetsDir() / "settings.json").string(), ""));
    const std::string store = s.Text("links.store");
    AppLinks::OpenStorePage();
    AppLinks::OpenPublisherPage();
    s.SetText("links.store", "file:///etc/passwd");  // a bad user setting is refused, not opened
    AppLinks::OpenStorePage();
    auto& ads = ZorvexAds::Instance();
    ads.RateUs();
    ads.MoreApps();
    const auto& opened = Application::state().opened;
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[0], store);
    for (auto& u : opened) EXPECT_EQ(u.rfind("https://", 0), 0u) << u;
    EXPECT_NE(opened[0], opened[1]);
    EXPECT_EQ(opened[2], s.Text("ads.rateUs"));
    EXPECT_EQ(opened[3], s.Text("ads.moreApps"));
}

TEST_F(ServicesTest, TheAdFacadeRecordsWhatItShows) {
    auto& ads = ZorvexAds::Instance();
    ads.ShowBigBannerTopLeft();
    EXPECT_EQ(ads.banner, "bigTopLeft");
    ads.ShowSmartBanner();
    EXPECT_EQ(ads.banner, "smart");
    LoadJson(R"({"objects":[{"name":"Icon","components":[{"type":"ZorvexIconAd"}]},
                            {"name":"Native","components":[{"type":"ZorvexNativeAd"}]}]})");
    auto* icon = rt().FindObjectOfType<ZorvexIconAd>();
    ASSERT_TRUE(icon);
    EXPECT_TRUE(rt().FindObjectOfType<ZorvexNativeAd>());
    icon->HideIcon();
    EXPECT_FALSE(icon->shown);
    icon->ShowIcon();
    EXPECT_EQ(ads.calls, (std::vector<std::string>{"ShowBigBannerTopLeft", "ShowSmartBanner",
                                                   "HideIcon", "ShowIcon"}));
    // One facade for every scene of the run.
    LoadJson(R"({"objects":[]})", "Other");
    EXPECT_EQ(&ZorvexAds::Instance(), &ads);
}

TEST_F(ServicesTest, AUserSettingsFileOverridesTheDefaults) {
    const auto defaults =
        Write("defaults.json",
              R"({"links": {"store": "https://a.example", "publisher": "https://b.example"},
                                                    "volume": 1, "invertPitch": false, "window": {"width": 1280}})");
    const auto user = Write(
        "user.json",
        R"({"links": {"store": "https://mine.example"}, "invertPitch": true, "extra": "kept"})");
    auto& s = Settings::Of(rt());
    EXPECT_TRUE(s.Load(defaults.string(), user.string()));
    EXPECT_EQ(s.Text("links.store"), "https://mine.example");
    EXPECT_EQ(s.Text("links.publisher"), "https://b.example");
    EXPECT_TRUE(s.Flag("invertPitch"));
    EXPECT_EQ(s.Number("window.width"), 1280);
    EXPECT_EQ(s.Text("extra"), "kept");
    // No user file at all is the usual case and no problem.
    EXPECT_TRUE(s.Load(defaults.string(), (dir / "absent.json").string()));
    EXPECT_FALSE(s.Flag("invertPitch"));
}

TEST_F(ServicesTest, ADamagedUserFileIsReportedTheDefaultsUsedAndTheFileLeftAsItIs) {
    const auto defaults =
        Write("defaults.json", R"({"volume": 0.8, "garage": "browse", "window": {"width": 1280}})");
    struct Case {
        const char* what;
        std::string text;
        const char* logged;
    };
    const Case cases[] = {
        {"cut short", R"({"volume": 0.2, "gara)", "is damaged"},
        {"not an object", R"([1, 2, 3])", "is damaged"},
        {"binary junk", std::string("\x00\xff\xfe{", 4), "is damaged"},
        {"wrong kind", R"({"volume": "loud", "window": {"width": "wide"}})",
         "\"volume\" should be a number"},
        {"group replaced by a value", R"({"window": 5})", "\"window\" should be a group"},
        // Nesting that would take every walk over it (merging, printing) down the stack.
        {"objects 20,000 deep",
         [] {
             std::string s;
             for (int i = 0; i < 20000; ++i) s += "{\"a\": ";
             return s + "1" + std::string(20000, '}');
         }(),
         "nested deeper than 128 levels (line 1)"},
        {"a list 20,000 deep",
         "{\"volume\":\n" + std::string(20000, '[') + std::string(20000, ']') + "}",
         "nested deeper than 128 levels (line 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto user = Write("user.json", c.text);
        log::Capture logs;
        auto& s = Settings::Of(rt());
        EXPECT_FALSE(s.Load(defaults.string(), user.string()));
        ASSERT_FALSE(s.problems().empty());
        EXPECT_NE(s.problems()[0].find(user.string()), std::string::npos);
        EXPECT_EQ(s.Number("volume", -1), 0.8);
        EXPECT_EQ(s.Number("window.width", -1), 1280);
        EXPECT_EQ(s.Text("garage"), "browse");
        EXPECT_TRUE(logs.Contains(c.logged)) << ::testing::PrintToString(logs.lines());
        EXPECT_TRUE(logs.Contains(user.string())) << ::testing::PrintToString(logs.lines());
        EXPECT_EQ(Read(user), c.text);  // never rewritten or moved
    }
}

TEST_F(ServicesTest, OnlyARegularFileIsReadAsSettingsAndNothingBlocksTheStart) {
    const auto defaults = Write("defaults.json", R"({"volume": 0.8})");
    const auto fifo = dir / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(dir / "folder.json");
    for (const fs::path& user : {fifo, dir / "folder.json", fs::path("/dev/null")}) {
        SCOPED_TRACE(user.string());
        log::Capture logs;
        auto& s = Settings::Of(rt());
        // A reader that waits for a writer would wait for ever: the load runs aside, and a
        // writer that opens the pipe after five seconds lets a stuck one end (and fail).
        auto done = std::async(std::launch::async,
                               [&] { return s.Load(defaults.string(), user.string()); });
        const bool inTime = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        if (!inTime) ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
        EXPECT_TRUE(inTime) << "the load blocked";
        EXPECT_FALSE(done.get());
        EXPECT_EQ(s.Number("volume", -1), 0.8);
        ASSERT_EQ(s.problems().size(), 1u);
        EXPECT_NE(s.problems()[0].find(user.string()), std::string::npos);
        EXPECT_TRUE(logs.Contains("the defaults are used"))
            << ::testing::PrintToString(logs.lines());
    }
    // A link to a regular file is read as the file.
    const auto real = Write("real.json", R"({"volume": 0.3})");
    fs::create_symlink(real, dir / "link.json");
    auto& s = Settings::Of(rt());
    EXPECT_TRUE(s.Load(defaults.string(), (dir / "link.json").string()));
    EXPECT_EQ(s.Number("volume", -1), 0.3);
}

TEST_F(ServicesTest, ANumberOutsideItsRangeIsHeldToItWithALogLine) {
    const auto user = Write(
        "user.json", R"({"window": {"width": 100000, "height": -5, "depth": 1e300}, "ok": 720})");
    auto& s = Settings::Of(rt());
    ASSERT_TRUE(s.Load("", user.string()));
    struct Case {
        const char* key;
        double held;
        const char* logged;
    };
    const Case cases[] = {
        {"window.width", 16384,
         "settings: window.width 100000 is outside 64 to 16384; 16384 is used"},
        {"window.height", 64, "settings: window.height -5 is outside 64 to 16384; 64 is used"},
        {"window.depth", 16384, "window.depth 1e+300 is outside 64 to 16384"},
        {"ok", 720, nullptr},
        {"absent", 1280, nullptr},
    };
    for (const auto& c : cases) {
        log::Capture logs;
        EXPECT_EQ(s.Number(c.key, 1280, 64, 16384), c.held) << c.key;
        if (c.logged) {
            EXPECT_TRUE(logs.Contains(c.logged)) << ::testing::PrintToString(logs.lines());
        } else {
            EXPECT_TRUE(logs.lines().empty()) << c.key;
        }
    }
}

TEST_F(ServicesTest, ADamagedDefaultsFileLeavesTheCallersFallbacks) {
    const auto defaults = Write("defaults.json", "{ nope");
    log::Capture logs;
    auto& s = Settings::Of(rt());
    EXPECT_FALSE(s.Load(defaults.string(), ""));
    EXPECT_EQ(s.problems().size(), 1u);
    EXPECT_EQ(s.Text("garage", "browse"), "browse");
    EXPECT_TRUE(logs.Contains("built-in defaults are used"));
}

TEST_F(ServicesTest, APlayersChangeIsSavedWithHisOwnValuesOnlyAndTheRunsValuesNever) {
    const auto defaults = Write(
        "defaults.json",
        R"({"volume": 1, "window": {"width": 1280, "height": 720}, "bindings": {"Fire2": ["F"]}})");
    const auto user = dir / "config" / "user.json";  // the folder is made on the first save
    auto& s = Settings::Of(rt());
    ASSERT_TRUE(s.Load(defaults.string(), user.string()));
    s.SetSaving(true);
    s.SetNumber("window.width", 640);  // as --size gives it: for this run only
    const unsigned before = s.revision();
    EXPECT_TRUE(s.ChangeNumber("volume", 0.25));
    EXPECT_TRUE(s.ChangeFlag("invertPitch", true));
    EXPECT_TRUE(s.ChangeList("bindings.Fire2", {"G", "Right Ctrl"}));
    EXPECT_GT(s.revision(), before);
    // Applied at once, the run's value still standing.
    EXPECT_EQ(s.Number("volume"), 0.25);
    EXPECT_EQ(s.Number("window.width"), 640);
    EXPECT_EQ(s.List("bindings.Fire2"), (std::vector<std::string>{"G", "Right Ctrl"}));
    EXPECT_NE(s.raw.find("Right Ctrl"), std::string::npos);
    const auto saved = nlohmann::json::parse(Read(user));
    EXPECT_EQ(saved, nlohmann::json::parse(
                         R"({"volume": 0.25, "invertPitch": true,
                             "bindings": {"Fire2": ["G", "Right Ctrl"]}})"));
    EXPECT_EQ(fs::status(user).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    for (const auto& e : fs::directory_iterator(user.parent_path()))
        EXPECT_EQ(e.path(), user) << "left behind";
    // The next start finds them; the run's width is gone with the run.
    ASSERT_TRUE(s.Load(defaults.string(), user.string()));
    EXPECT_EQ(s.Number("volume"), 0.25);
    EXPECT_TRUE(s.Flag("invertPitch"));
    EXPECT_EQ(s.Number("window.width"), 1280);
    // The player's own change of a run's value replaces it, and is kept.
    s.SetSaving(true);
    s.SetNumber("window.width", 640);
    EXPECT_TRUE(s.ChangeNumber("window.width", 1600));
    EXPECT_EQ(s.Number("window.width"), 1600);
    EXPECT_EQ(nlohmann::json::parse(Read(user))["window"]["width"], 1600);
    // A reset takes the player's value away: the default shows again.
    EXPECT_TRUE(s.Reset("bindings.Fire2"));
    EXPECT_EQ(s.List("bindings.Fire2"), (std::vector<std::string>{"F"}));
    EXPECT_FALSE(nlohmann::json::parse(Read(user))["bindings"].contains("Fire2"));
}

TEST_F(ServicesTest, AChangeKeepsWhatThePlayersFileHeldAndSavingOffWritesNothing) {
    const auto defaults = Write("defaults.json", R"({"volume": 1, "window": {"width": 1280}})");
    // Unknown keys, notes and a value of the wrong kind are the player's: kept as they were.
    const std::string text =
        R"({"comment": "mine", "volume": "loud", "window": {"width": 900, "title": "x"}})";
    const auto user = Write("user.json", text);
    auto& s = Settings::Of(rt());
    EXPECT_FALSE(s.Load(defaults.string(), user.string()));  // "volume" is reported
    EXPECT_TRUE(s.ChangeFlag("invertPitch", true));
    EXPECT_EQ(Read(user), text) << "saving is off: nothing written";
    s.SetSaving(true);
    log::Capture logs;
    EXPECT_TRUE(s.ChangeNumber("window.height", 600));
    EXPECT_TRUE(logs.lines().empty()) << "reported once, at load";
    const auto saved = nlohmann::json::parse(Read(user));
    EXPECT_EQ(saved["comment"], "mine");
    EXPECT_EQ(saved["volume"], "loud");
    EXPECT_EQ(saved["window"], nlohmann::json::parse(R"({"width": 900, "title": "x",
                                                          "height": 600})"));
    EXPECT_EQ(s.Number("volume"), 1);
}

TEST_F(ServicesTest, ADamagedSettingsFileIsMovedAsideByTheFirstChangeNeverWrittenOver) {
    const auto defaults = Write("defaults.json", R"({"volume": 1})");
    const std::string damaged = R"({"volume": 0.2, "gara)";
    const auto user = Write("user.json", damaged);
    auto& s = Settings::Of(rt());
    EXPECT_FALSE(s.Load(defaults.string(), user.string()));
    s.SetSaving(true);
    log::Capture logs;
    EXPECT_TRUE(s.ChangeNumber("volume", 0.5));
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("user.json.damaged-", 0) == 0)
            aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(Read(aside[0]), damaged);
    EXPECT_TRUE(logs.Contains("the damaged " + user.string() + " is kept as " + aside[0].string()))
        << ::testing::PrintToString(logs.lines());
    EXPECT_EQ(nlohmann::json::parse(Read(user)), nlohmann::json::parse(R"({"volume": 0.5})"));
}

TEST_F(ServicesTest, ASettingsFileThatCannotBeWrittenKeepsTheChangeForTheRunAndSaysSo) {
    const auto defaults = Write("defaults.json", R"({"volume": 1})");
    struct Case {
        const char* what;
        fs::path file;
        const char* logged;
    };
    Write("file", "not a folder");
    fs::create_directories(dir / "folder.json");
    const Case cases[] = {
        {"a file where its folder should be", dir / "file" / "user.json", "cannot write"},
        {"a folder in the file's place", dir / "folder.json", "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& s = Settings::Of(rt());
        s.Load(defaults.string(), c.file.string());
        s.SetSaving(true);
        log::Capture logs;
        EXPECT_FALSE(s.ChangeNumber("volume", 0.5));
        EXPECT_EQ(s.Number("volume"), 0.5);
        EXPECT_TRUE(logs.Contains(c.logged)) << ::testing::PrintToString(logs.lines());
        EXPECT_TRUE(logs.Contains("the change holds for this run and is not saved"));
    }
    EXPECT_EQ(Read(dir / "file"), "not a folder");
    EXPECT_TRUE(fs::is_empty(dir / "folder.json"));
}

TEST_F(ServicesTest, TheShippedSettingsHoldEverythingTheFrontEndsRead) {
    auto& s = Settings::Of(rt());
    ASSERT_TRUE(s.Load((rt().assetsDir() / "settings.json").string(), ""));
    for (const char* link : {"links.store", "links.publisher", "ads.rateUs", "ads.moreApps"})
        EXPECT_EQ(Application::WhyRefused(s.Text(link)), "") << link;
    EXPECT_EQ(s.Text("garage"), "browse");
    EXPECT_EQ(s.Number("volume", -1), 1);
    EXPECT_FALSE(s.Flag("invertPitch", true));
    EXPECT_TRUE(s.Flag("pauseOnFocusLoss", false));
    EXPECT_GT(s.Number("window.width"), 0);
    EXPECT_GT(s.Number("window.height"), 0);
}

}  // namespace
}  // namespace sky
