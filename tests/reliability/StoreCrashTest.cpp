// A writer is killed at random moments; every write it acknowledged must still be in the store.
//
// A child process opens the store and writes keys in a loop, sending each write's number over a
// pipe once SetInt/SetString has returned true. The parent SIGKILLs it after a random delay
// (sometimes while it is still opening the store), reopens the store and checks every
// acknowledged write and PRAGMA integrity_check. The write in flight at the kill may or may not
// be there; nothing else may differ.
//
// SKYSHIFT_CRASH_KILLS sets the number of kills (100 by default), SKYSHIFT_CRASH_SEED the seed.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "platform/core/Log.h"
#include "platform/store/PreferenceStore.h"
#include "platform/store/StoreTestSupport.h"

namespace sky {
namespace {

// Write n goes to one of 50 integer keys or, every fourth, one of 7 text keys.
std::string KeyOf(std::int64_t n) {
    return n % 4 == 3 ? fmt::format("TimeString{}", n % 7) : fmt::format("Car{}", n % 50);
}

bool WriteNumber(PreferenceStore& s, std::int64_t n) {
    return n % 4 == 3 ? s.SetString(KeyOf(n), std::to_string(n))
                      : s.SetInt(KeyOf(n), static_cast<int>(n));
}

std::int64_t ValueOf(const PreferenceStore& s, const std::string& key) {
    if (!s.HasKey(key)) return -1;
    return key.rfind("TimeString", 0) == 0 ? std::stoll(s.GetString(key)) : s.GetInt(key);
}

[[noreturn]] void RunWriter(const std::filesystem::path& path, std::int64_t first, int out) {
    log::SetConsoleOutput(false);
    auto store = PreferenceStore::Open(path);
    if (!store) ::_exit(3);
    for (std::int64_t n = first;; ++n) {
        if (!WriteNumber(*store, n)) ::_exit(4);
        // 8 bytes, below PIPE_BUF: the parent sees the whole number or none of it.
        if (::write(out, &n, sizeof n) != sizeof n) ::_exit(5);
    }
}

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

TEST(StoreCrash, EveryAcknowledgedWriteSurvivesAKill) {
    const int kills = EnvInt("SKYSHIFT_CRASH_KILLS", 100);
    unsigned seed = static_cast<unsigned>(EnvInt("SKYSHIFT_CRASH_SEED", 0));
    if (seed == 0) seed = std::random_device{}();
    SCOPED_TRACE("SKYSHIFT_CRASH_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(0, 20000);

    testing::TempDir dir;
    const auto path = dir / "prefs.db";
    log::SetConsoleOutput(false);
    std::map<std::string, std::int64_t> expected;  // key -> last acknowledged write
    std::int64_t next = 0, acknowledged = 0;
    int killedBeforeAnyWrite = 0;

    for (int round = 0; round < kills; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const std::int64_t first = next;
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            RunWriter(path, first, fds[1]);
        }
        ::close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself, status " << status;

        std::int64_t last = first - 1, n;
        while (::read(fds[0], &n, sizeof n) == sizeof n) {
            ASSERT_EQ(n, last + 1);
            last = n;
            expected[KeyOf(n)] = n;
            ++acknowledged;
        }
        ::close(fds[0]);
        if (last < first) ++killedBeforeAnyWrite;
        const std::int64_t inFlight = last + 1;  // committed or not, both are right
        next = inFlight + 1;

        PreferenceStore::OpenResult r{};
        auto store = PreferenceStore::Open(path, &r);
        ASSERT_NE(store, nullptr) << r.message;
        ASSERT_EQ(r.message.find("damaged"), std::string::npos) << r.message;
        ASSERT_EQ(testing::IntegrityCheck(path), "ok") << "after kill " << round;
        for (const auto& [key, value] : expected) {
            std::int64_t got = ValueOf(*store, key);
            if (got == inFlight && key == KeyOf(inFlight)) continue;
            ASSERT_EQ(got, value) << key << " after kill " << round;
        }
        if (ValueOf(*store, KeyOf(inFlight)) == inFlight) expected[KeyOf(inFlight)] = inFlight;
        ASSERT_EQ(store->All().size(), expected.size());
    }
    log::SetConsoleOutput(true);
    std::cout << "[ crash    ] " << kills << " kills, " << acknowledged << " acknowledged writes, "
              << killedBeforeAnyWrite << " kills before the first write\n";
}

}  // namespace
}  // namespace sky
