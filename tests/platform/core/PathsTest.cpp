// Where the game's files go: the XDG folders, the account's home, and owner-only modes.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/core/Paths.h"
#include "platform/services/Services.h"
#include "platform/store/PreferenceStore.h"
#include "platform/store/StoreTestSupport.h"

namespace sky {
namespace {

std::string PasswdHome() {
    const passwd* pw = ::getpwuid(::getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

// Every folder of the game follows the same rules: an absolute XDG value, else the home ($HOME
// when absolute, else the password database's), never a shared temporary folder.
TEST(Paths, EachFolderFollowsTheXdgRulesAndTheAccountsHome) {
    const std::string pw = PasswdHome();
    ASSERT_FALSE(pw.empty());
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;  // the base folder, "skyshift" follows
    } cases[] = {
        {"/xdg", "/home/p", "/xdg"},
        {nullptr, "/home/p", "/home/p/<under>"},
        {"", "/home/p", "/home/p/<under>"},
        {"relative/ignored", "/home/p", "/home/p/<under>"},
        {"./dot", "/home/p", "/home/p/<under>"},
        {nullptr, nullptr, pw + "/<under>"},
        {nullptr, "", pw + "/<under>"},
        {nullptr, "relative-home", pw + "/<under>"},
        {"/xdg", nullptr, "/xdg"},
    };
    struct Folder {
        const char* var;
        const char* under;
        std::filesystem::path (*get)();
    } folders[] = {
        {"XDG_DATA_HOME", ".local/share", paths::DataDir},
        {"XDG_CONFIG_HOME", ".config", paths::ConfigDir},
        {"XDG_STATE_HOME", ".local/state", paths::StateDir},
    };
    for (const auto& f : folders) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(f.var) + "=" + (c.xdg ? c.xdg : "(unset)") +
                         " HOME=" + (c.home ? c.home : "(unset)"));
            testing::ScopedEnv xdg(f.var, c.xdg), home("HOME", c.home);
            std::string expected = c.expected;
            if (auto at = expected.find("<under>"); at != std::string::npos)
                expected.replace(at, 7, f.under);
            EXPECT_EQ(f.get(), std::filesystem::path(expected) / "skyshift");
        }
    }
    // The files that live there.
    testing::ScopedEnv noStore("SKYSHIFT_STORE", nullptr), home("HOME", nullptr),
        data("XDG_DATA_HOME", "rel"), config("XDG_CONFIG_HOME", "rel"),
        state("XDG_STATE_HOME", "rel");
    EXPECT_EQ(PreferenceStore::DefaultPath(), pw + "/.local/share/skyshift/prefs.db");
    EXPECT_EQ(Settings::DefaultUserFile(), pw + "/.config/skyshift/settings.json");
    EXPECT_EQ(AnalyticsSink::DefaultFile(), pw + "/.local/state/skyshift/analytics.jsonl");
}

// umask 0777 would leave even the owner without access; the game's folders and files are still
// exactly 0700 and 0600, and a file handed in that was readable by others becomes owner-only.
TEST(Paths, FoldersAndFilesAreOwnerOnlyWhateverTheUmask) {
    testing::TempDir dir;
    for (mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0777}}) {
        SCOPED_TRACE(mask);
        const mode_t old = ::umask(mask);
        const auto folder = dir / ("m" + std::to_string(mask)) / "a" / "b";
        std::string err;
        EXPECT_TRUE(paths::MakePrivateDirs(folder, &err)) << err;
        EXPECT_EQ(testing::Mode(folder), 0700u);
        EXPECT_EQ(testing::Mode(folder.parent_path()), 0700u);
        const auto file = folder / "events.jsonl";
        EXPECT_TRUE(paths::PreparePrivateFile(file, &err)) << err;
        ::umask(old);
        EXPECT_EQ(testing::Mode(file), 0600u);
    }
    const auto open = dir / "was-open.txt";
    testing::WriteFile(open, "x");
    ::chmod(open.c_str(), 0644);
    ASSERT_TRUE(paths::PreparePrivateFile(open));
    EXPECT_EQ(testing::Mode(open), 0600u);
    EXPECT_EQ(std::filesystem::file_size(open), 0u);
}

TEST(Paths, AFolderThatCannotBeCreatedIsNamed) {
    testing::TempDir dir;
    testing::WriteFile(dir / "file", "x");
    std::string err;
    EXPECT_FALSE(paths::MakePrivateDirs(dir / "file" / "below", &err));
    EXPECT_NE(err.find((dir / "file" / "below").string()), std::string::npos) << err;
    EXPECT_FALSE(paths::PreparePrivateFile(dir / "missing" / "x", &err));
    EXPECT_NE(err.find("missing"), std::string::npos) << err;
}

}  // namespace
}  // namespace sky
