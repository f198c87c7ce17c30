// The usage-statistics question and the privacy screen on the real main menu: a first launch
// asks, each answer is kept and not asked again, the privacy switch changes it at any time, and
// nothing reaches the statistics file while it is not allowed. The console's analytics events
// report every call, with whether it was recorded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/E2E.h"
#include "progress/Keys.h"

namespace skyshift::e2e {
namespace {

namespace fs = std::filesystem;

// A folder of its own for a store and a statistics file that outlive one launch.
class Install {
public:
    explicit Install(const std::string& name)
        : dir_(fs::temp_directory_path() /
               ("skyshift-consent-" + std::to_string(::getpid()) + "-" + name)) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~Install() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // A launch of the game in the main menu on this install; `consent`: an answer up front.
    HostOptions Launch(std::optional<int> consent = std::nullopt) const {
        HostOptions o;
        o.store = dir_ / "prefs.db";
        o.analyticsFile = true;
        o.statisticsFile = statistics();
        o.startScene = "MainMenu";
        o.consent = consent;
        return o;
    }
    fs::path statistics() const { return dir_ / "analytics.jsonl"; }
    // The events in the statistics file, in order.
    std::vector<std::string> Recorded() const {
        std::vector<std::string> out;
        std::ifstream in(statistics());
        for (std::string line; std::getline(in, line);)
            out.push_back(nlohmann::json::parse(line)["event"].get<std::string>());
        return out;
    }

private:
    fs::path dir_;
};

bool Shown(Run& run, const std::string& path) {
    run.Play("inspect " + path + "\n");
    return run.Inspected(path)["activeSelf"].get<bool>();
}

// Every analytics call the console reported, as "event:recorded".
std::vector<std::string> Reported(const Run& run) {
    std::vector<std::string> out;
    for (auto& e : run.Events("analytics"))
        out.push_back(e["event"].get<std::string>() +
                      (e["recorded"].get<bool>() ? ":recorded" : ":not"));
    return out;
}

TEST(ConsentFlows, TheFirstLaunchAsksOnceAndEachAnswerIsKept) {
    struct Case {
        const char* answer;
        int stored;
        std::vector<std::string> reported;  // the answer's own press comes before the answer
        std::vector<std::string> recorded;
    };
    const Case cases[] = {
        {"PrivacyScreens.Allow",
         keys::consent::Allowed,
         {"Consent_Allow:not", "Play:recorded"},
         {"Play"}},
        {"PrivacyScreens.DontAllow",
         keys::consent::Declined,
         {"Consent_DontAllow:not", "Play:not"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Install install(c.stored == keys::consent::Allowed ? "allow" : "decline");
        {
            e2e::Run run(install.Launch());
            ASSERT_TRUE(run.ok());
            ASSERT_EQ(run.Play("wait 1\n"), 0) << run.Dump();
            EXPECT_TRUE(Shown(run, "/Canvas/ConsentPanel"));
            EXPECT_EQ(run.host().store().GetInt(keys::AnalyticsConsent), keys::consent::NotAsked);
            ASSERT_EQ(run.Play(std::string("tap ") + c.answer +
                               "\nwait 1\ntap MainMenu.Play\nuntil-scene garage_scene 10\n"),
                      0)
                << run.Dump();
            EXPECT_EQ(run.host().store().GetInt(keys::AnalyticsConsent), c.stored);
            EXPECT_EQ(Reported(run), c.reported);
        }
        EXPECT_EQ(install.Recorded(), c.recorded);
        // The next launch does not ask again, and keeps to the answer.
        e2e::Run again(install.Launch());
        ASSERT_EQ(again.Play("wait 1\n"), 0) << again.Dump();
        EXPECT_FALSE(Shown(again, "/Canvas/ConsentPanel"));
        ASSERT_EQ(again.Play("tap MainMenu.Exit\nwait 1\n"), 0) << again.Dump();
        EXPECT_EQ(install.Recorded().size(),
                  c.recorded.size() + (c.stored == keys::consent::Allowed ? 1 : 0));
    }
}

TEST(ConsentFlows, ThePrivacySwitchChangesTheChoiceAtAnyTime) {
    Install install("switch");
    e2e::Run run(install.Launch());
    ASSERT_TRUE(run.ok());
    // From the dialog: the privacy screen names this install's real files.
    ASSERT_EQ(run.Play("wait 1\ntap PrivacyScreens.Privacy\nwait 1\ninspect "
                       "/Canvas/PrivacyPanel/Places.Text.text\n"
                       "inspect /Canvas/PrivacyPanel/SwitchButton/Label.Text.text\n"),
              0)
        << run.Dump();
    EXPECT_TRUE(Shown(run, "/Canvas/PrivacyPanel"));
    const std::string places =
        run.Inspected("/Canvas/PrivacyPanel/Places.Text.text").get<std::string>();
    EXPECT_NE(places.find(install.Launch().store->string()), std::string::npos) << places;
    EXPECT_NE(places.find(install.statistics().string()), std::string::npos) << places;
    EXPECT_NE(places.find(install.Launch().store->string() + ".clock"), std::string::npos)
        << places;
    EXPECT_EQ(run.Inspected("/Canvas/PrivacyPanel/SwitchButton/Label.Text.text"),
              "Usage statistics: Off");

    // Switched on, it answers the dialog too; everything pressed while on is recorded.
    ASSERT_EQ(
        run.Play(
            "tap PrivacyScreens.SwitchStatistics\nwait 1\n"
            "inspect /Canvas/PrivacyPanel/SwitchButton/Label.Text.text\n"
            "tap PrivacyScreens.Back\nwait 1\ntap MainMenu.Exit\nwait 2\ntap MainMenu.No\nwait 2\n"
            "tap PrivacyScreens.Privacy\nwait 1\ntap PrivacyScreens.SwitchStatistics\nwait 1\n"
            "tap PrivacyScreens.Back\nwait 1\ntap MainMenu.Exit\nwait 1\n"),
        0)
        << run.Dump();
    EXPECT_EQ(run.InspectedAll("/Canvas/PrivacyPanel/SwitchButton/Label.Text.text").back(),
              "Usage statistics: On");
    EXPECT_FALSE(Shown(run, "/Canvas/ConsentPanel"));
    EXPECT_FALSE(Shown(run, "/Canvas/PrivacyPanel"));
    EXPECT_EQ(run.host().store().GetInt(keys::AnalyticsConsent), keys::consent::Declined);
    EXPECT_EQ(Reported(run), (std::vector<std::string>{
                                 "Privacy:not", "Privacy_Switch:not", "Privacy_Back:recorded",
                                 "Exit:recorded", "Exit_No:recorded", "Privacy:recorded",
                                 "Privacy_Switch:recorded", "Privacy_Back:not", "Exit:not"}));
    EXPECT_EQ(install.Recorded(), (std::vector<std::string>{"Privacy_Back", "Exit", "Exit_No",
                                                            "Privacy", "Privacy_Switch"}));
}

TEST(ConsentFlows, AnAnswerUpFrontSkipsTheDialogAndABadStoredOneAsksAgain) {
    struct Case {
        const char* name;
        std::optional<int> upFront;
        int stored;  // written by an earlier launch; -1: none
        bool asked;
    };
    const Case cases[] = {
        {"--consent allow", keys::consent::Allowed, -1, false},
        {"--consent decline", keys::consent::Declined, -1, false},
        {"a stored 7", std::nullopt, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Install install("upfront");
        if (c.stored >= 0) {
            e2e::Run earlier(install.Launch());
            ASSERT_EQ(
                earlier.Play("pref set AnalyticsConsent int " + std::to_string(c.stored) + "\n"),
                0);
        }
        e2e::Run run(install.Launch(c.upFront));
        ASSERT_EQ(run.Play("wait 1\n"), 0) << run.Dump();
        EXPECT_EQ(Shown(run, "/Canvas/ConsentPanel"), c.asked);
        ASSERT_EQ(run.Play("tap MainMenu.Exit\nwait 1\n"), 0) << run.Dump();
        const bool recorded = c.upFront == keys::consent::Allowed;
        EXPECT_EQ(Reported(run),
                  (std::vector<std::string>{recorded ? "Exit:recorded" : "Exit:not"}));
        EXPECT_EQ(install.Recorded().size(), recorded ? 1u : 0u);
        if (c.stored == 7) {
            EXPECT_TRUE(run.Logged("not 0, 1 or 2")) << run.Dump();
        }
    }
}

}  // namespace
}  // namespace skyshift::e2e
