// Safe by construction: the game never starts a shell, opens only http and https addresses, and
// creates the files that hold the player's data readable by the player only.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kits/TrustedClock.h"
#include "platform/services/Services.h"
#include "platform/store/PreferenceStore.h"
#include "platform/store/StoreTestSupport.h"
#include "support/Fixture.h"

namespace sky {
namespace {

// Calls that start a shell or replace the process with another program. posix_spawn with an
// argument vector (the link opener) is the one allowed way to start a program.
const std::regex& ShellCall() {
    // Compiled once and shared by both callers. The class before the names demands a line start or
    // a character that cannot be part of an identifier, so "std::system(" matches on the colon
    // while "subsystem(3)" does not, because a "b" comes before "system". The second part finds a
    // shell passed as data, such as {"sh", "-c", line}, where no listed function is named.
    static const std::regex re(
        R"((^|[^A-Za-z0-9_])(system|popen|wordexp|execl|execlp|execle|execv|execvp|execvpe)\s*\()"
        R"(|"/bin/(ba|da|z)?sh"|"sh"\s*,\s*"-c")");
    return re;
}

// The code of a line, without its // comment (a comment may name what it avoids).
std::string CodeOf(const std::string& line) {
    const auto at = line.find("//");
    // A line that is all comment becomes an empty string, which the pattern cannot match.
    return at == std::string::npos ? line : line.substr(0, at);
}

TEST(SafeByConstruction, TheShellCallPatternCatchesWhatItShould) {
    struct Case {
        const char* line;
        bool flagged;
    } cases[] = {
        {R"(std::system("xdg-open " + url);)", true},
        {R"(int rc = ::system(cmd.c_str());)", true},
        {R"(FILE* p = popen(cmd, "r");)", true},
        {R"(execl("/bin/sh", "sh", "-c", cmd, nullptr);)", true},
        {R"(execvp(argv[0], argv);)", true},
        {R"(const char* args[] = {"sh", "-c", line};)", true},
        {R"(std::filesystem::path p(dir);)", false},
        {R"(subsystem(3); ecosystem (x);)", false},
        {R"(posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);)", false},
        {R"(// never system() here)", false},
    };
    // Each sample goes through CodeOf first, exactly as the source scan does, so the last row
    // checks the comment cut as well as the pattern.
    for (const Case& c : cases)
        EXPECT_EQ(std::regex_search(CodeOf(c.line), ShellCall()), c.flagged) << c.line;
}

TEST(SafeByConstruction, NoSourceStartsAShell) {
    const std::filesystem::path src = std::filesystem::path(SKYSHIFT_SOURCE_DIR) / "src";
    // The directory iterator below throws on a missing path, so a wrong source directory is
    // reported here by name.
    ASSERT_TRUE(std::filesystem::is_directory(src)) << src;
    int files = 0;
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(src)) {
        const auto ext = e.path().extension();
        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".c")) continue;
        ++files;
        std::ifstream in(e.path());
        std::string line;
        // Counts from 1, so a finding reads path:line as an editor numbers it.
        for (int n = 1; std::getline(in, line); ++n)
            if (std::regex_search(CodeOf(line), ShellCall()))
                found.push_back(e.path().string() + ":" + std::to_string(n) + ": " + line);
    }
    // An empty list of findings proves nothing if no file was read; this fails when the path or
    // the extension filter stops matching the sources.
    EXPECT_GT(files, 50);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

class SafeLinks : public testing::Headless {};

TEST_F(SafeLinks, OnlyHttpAndHttpsAddressesAreOpened) {
    struct Case {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://store.example/app?id=1", true},
        {"http://publisher.example/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"ftp://files.example/x", false},
        {"intent://scan/#Intent;scheme=zxing;end", false},
        {"xdg-open", false},
        {"--help", false},
        {"https://", false},
        {"https:///path", false},
        {"https://a.example/ $(reboot)", false},
        {"https://a.example/$(reboot)", false},
        {"https://a.example/x;reboot", false},
        {"https://a.example/x|cat", false},
        {"https://a.example/\"; rm -rf ~", false},
        {"https://a.example/\nsecond", false},
        {"", false},
    };
    log::Capture capture;
    for (const Case& c : cases) {
        // Cleared for each address, so the size below counts only what this call opened: one entry
        // when accepted, none when refused.
        Application::state().opened.clear();
        EXPECT_EQ(Application::OpenURL(c.url), c.opened) << c.url;
        EXPECT_EQ(Application::state().opened.size(), c.opened ? 1u : 0u) << c.url;
    }
    // 18 rows less the 2 that open leaves 16 refusals, each expected to log its line. A new
    // refused row must raise this number.
    EXPECT_EQ(capture.Count("link refused"), 16);
}

// With no umask to help, the files holding the player's data are still the player's only.
class NoUmask {
public:
    // umask returns the mask it replaces, which the destructor puts back. The mask belongs to the
    // whole process, so without that later tests would create files with no mask. At 0, a file
    // created with mode 0666 stays 0666 and fails the checks; a mask of 077 would turn it into
    // 0600 and hide the mistake.
    NoUmask() : old_(::umask(0)) {}
    ~NoUmask() { ::umask(old_); }
    // A copy would restore the old mask when it died, while the original was still meant to hold
    // it at 0.
    NoUmask(const NoUmask&) = delete;
    NoUmask& operator=(const NoUmask&) = delete;

private:
    mode_t old_;
};

TEST_F(SafeLinks, TheStoreTheAnalyticsLogAndTheClockMarkAreCreatedOwnerOnly) {
    // Declared first, so the mask is already 0 when anything below is created and is restored only
    // after the store and the directory are gone.
    NoUmask noUmask;
    sky::testing::TempDir dir;
    const auto db = dir / "data" / "prefs.db";
    {
        auto store = PreferenceStore::Open(db);
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->SetInt("Coins", 3));
        ASSERT_TRUE(store->Backup());
        // Checked while the store is still open, since SQLite normally deletes the -wal and -shm
        // files when the last connection closes. The write and the backup above come first so that
        // there are files to check.
        for (const char* suffix : {"", "-wal", "-shm", ".bak", ".lock"})
            EXPECT_EQ(sky::testing::Mode(db.string() + suffix), 0600u) << suffix;
        EXPECT_EQ(sky::testing::Mode(dir / "data"), 0700u);
    }
    const auto log = dir / "state" / "analytics.jsonl";
    AnalyticsSink::Of(rt()).SetFile(log.string());
    AnalyticsSink::Of(rt()).consent = [] { return true; };
    CustomAnalytics::logLevelStarted("Play", "MainMenu");
    ASSERT_TRUE(std::filesystem::exists(log));
    EXPECT_EQ(sky::testing::Mode(log), 0600u);

    const auto mark = dir / "clock" / "clock.mark";
    TrustedClock clock(mark);
    clock.SaveMark();
    ASSERT_TRUE(std::filesystem::exists(mark));
    EXPECT_EQ(sky::testing::Mode(mark), 0600u);
}

}  // namespace
}  // namespace sky
