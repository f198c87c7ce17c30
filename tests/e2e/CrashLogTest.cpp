// The window's log file (private, rotated, no debug chatter) and what a crash or a fatal error
// leaves in it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/CrashLog.h"
#include "platform/core/Log.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a check that some text is absent would
// pass for a missing file too. It needs another check beside it that the file is there.
std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives only the permission bits, and 0 when stat fails, so a missing file cannot pass for a 0600
// one.
unsigned Mode(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Points XDG_STATE_HOME at a folder of the test's own, so that the log opens there and not in the
// user's real state folder. The child processes of the death tests write to the same folder, and
// the parent then reads what they left.
class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("skyshift-log-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        if (const char* old = std::getenv("XDG_STATE_HOME")) old_ = old;
        ::setenv("XDG_STATE_HOME", dir_.c_str(), 1);
    }
    void TearDown() override {
        // The log is shared by the whole process: the file is let go before its folder is removed,
        // and later tests do not write to it.
        sky::log::SetFileOutput(false);
        if (old_)
            ::setenv("XDG_STATE_HOME", old_->c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
        fs::remove_all(dir_);
    }
    fs::path Log(const char* name = "skyshift.log") const { return dir_ / "skyshift" / name; }

    fs::path dir_;
    std::optional<std::string> old_;
};

TEST_F(LogFileTest, ThePlayersOnlyRotatedAtItsSizeWithThreeKeptAndNoDebugLines) {
    sky::log::SetConsoleOutput(false);
    sky::log::SetFileOutput(true);
    ASSERT_EQ(sky::log::OpenFile(1000, 3), Log().string());
    EXPECT_GE(sky::log::FileDescriptor(), 0);
    // Each line is 21 characters, so 200 of them make at least 4200 bytes, more than the current
    // file and three old ones can hold at 1000 each; the oldest lines must be dropped.
    for (int i = 0; i < 200; ++i) sky::log::Info("line {:04d} of the test", i);
    sky::log::Debug("[Singleton] Awake Called of: GameManager1");
    sky::log::SetFileOutput(false);
    sky::log::SetConsoleOutput(true);
    EXPECT_EQ(sky::log::FileDescriptor(), -1);

    EXPECT_EQ(Mode(dir_ / "skyshift"), 0700u);
    for (const char* name :
         {"skyshift.log", "skyshift.1.log", "skyshift.2.log", "skyshift.3.log"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(Log(name)));
        EXPECT_EQ(Mode(Log(name)), 0600u);
        EXPECT_LE(fs::file_size(Log(name)), 1000u);
    }
    EXPECT_FALSE(fs::exists(Log("skyshift.4.log")));
    const std::string last = Read(Log());
    EXPECT_NE(last.find("line 0199 of the test"), std::string::npos);
    EXPECT_EQ(last.find("Singleton"), std::string::npos);
    // The newest old file ends where the current one begins.
    EXPECT_EQ(Read(Log("skyshift.1.log")).find("line 0199"), std::string::npos);

    // A file already past the size at start is rotated before the game writes.
    sky::log::SetFileOutput(true);
    // With a limit of 10 bytes the file left from above is already too big, so opening alone must
    // move its last line to skyshift.1.log.
    ASSERT_FALSE(sky::log::OpenFile(10, 3).empty());
    sky::log::SetFileOutput(false);
    EXPECT_NE(Read(Log("skyshift.1.log")).find("line 0199"), std::string::npos);
}

TEST_F(LogFileTest, ACrashSignalLeavesTheCauseTheVersionTheSceneAndABacktrace) {
    // The statement runs in a child process, which must die of the signal itself and not exit with
    // a code; the pattern is matched against the child's stderr.
    EXPECT_EXIT(
        {
            sky::log::SetFileOutput(true);
            skyshift::crash::Install(sky::log::OpenFile());
            skyshift::crash::SetScene("GamePlay");
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "SIGSEGV.*what is known is in .*skyshift.log");
    const std::string text = Read(Log());
    EXPECT_NE(text.find("skyshift " SKYSHIFT_VERSION " stopped: SIGSEGV"), std::string::npos)
        << text;
    EXPECT_NE(text.find("scene: GamePlay"), std::string::npos) << text;
    EXPECT_NE(text.find("backtrace:\n"), std::string::npos) << text;
    EXPECT_EQ(Mode(Log()), 0600u);
}

TEST_F(LogFileTest, AnUncaughtExceptionIsReportedOnceWithItsMessage) {
    EXPECT_EXIT(
        {
            sky::log::SetFileOutput(true);
            skyshift::crash::Install(sky::log::OpenFile());
            skyshift::crash::SetScene("MainMenu");
            try {
                // Thrown and caught so that it is the current exception when terminate is called,
                // which is where a terminate handler can get the message. Left to escape, it would
                // be caught by the death test's own code instead.
                throw std::runtime_error("the garage burnt down");
            } catch (...) {
                std::terminate();
            }
        },
        ::testing::KilledBySignal(SIGABRT), "uncaught exception: the garage burnt down");
    const std::string text = Read(Log());
    EXPECT_NE(text.find("stopped: an uncaught exception: the garage burnt down"), std::string::npos)
        << text;
    EXPECT_NE(text.find("scene: MainMenu"), std::string::npos) << text;
    // The abort that follows is not reported a second time.
    EXPECT_EQ(text.find("SIGABRT"), std::string::npos) << text;
}

TEST_F(LogFileTest, AFatalErrorIsLoggedAndTheTerminalToldWhere) {
    sky::log::SetFileOutput(true);
    const std::string file = sky::log::OpenFile();
    skyshift::crash::Install(file);
    ::testing::internal::CaptureStderr();
    // Fatal returns a status instead of ending the process, so no child is needed here. The signal
    // handlers are therefore installed in the test process itself and have to be reset below.
    EXPECT_EQ(skyshift::crash::Fatal("no OpenGL 3.3 context: none here"), 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    sky::log::SetFileOutput(false);
    std::signal(SIGSEGV, SIG_DFL);
    std::signal(SIGABRT, SIG_DFL);
    EXPECT_EQ(err, "skyshift: no OpenGL 3.3 context: none here (the log: " + file + ")\n");
    EXPECT_NE(Read(Log()).find("[error] fatal: no OpenGL 3.3 context: none here"),
              std::string::npos);
}

}  // namespace
