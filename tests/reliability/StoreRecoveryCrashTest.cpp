// The recovery of a damaged or missing store is killed at random points; no acknowledged key may
// ever be lost.
//
// Each round the parent saves and backs up the store (so the backup holds every acknowledged
// key), then damages the main file: random bytes over it, cut in half, or deleted. A child opens
// the store (moving the damaged file aside and restoring the backup) and writes keys, sending the
// number of each acknowledged write over a pipe. The parent SIGKILLs it after a random delay
// spread over the recovery, copies what the kill left to a scratch folder and starts there (the
// next start): every key acknowledged so far, before the damage or by the child, must be there.
//
// SKYSHIFT_RECOVERY_KILLS sets the number of kills (40 by default); the seed is fixed so that a
// failure repeats.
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

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string KeyOf(std::int64_t n) {
    return fmt::format("Car{}", n % 40);
}

[[noreturn]] void RunRecoverer(const fs::path& path, std::int64_t first, int out) {
    log::SetConsoleOutput(false);
    auto store = PreferenceStore::Open(path);
    if (!store) ::_exit(3);
    for (std::int64_t n = first;; ++n) {
        if (!store->SetInt(KeyOf(n), static_cast<int>(n))) ::_exit(4);
        if (::write(out, &n, sizeof n) != sizeof n) ::_exit(5);
    }
}

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// Copies every file of `from` (the store, its log, backup, damaged files...) into `to`.
void CopyFiles(const fs::path& from, const fs::path& to) {
    for (const auto& e : fs::directory_iterator(from))
        if (e.is_regular_file()) fs::copy_file(e.path(), to / e.path().filename());
}

TEST(StoreRecoveryCrash, NoAcknowledgedKeyIsLostWhereverTheRecoveryIsKilled) {
    const int kills = EnvInt("SKYSHIFT_RECOVERY_KILLS", 40);
    std::mt19937 rng(19);
    log::SetConsoleOutput(false);
    testing::TempDir dir;
    const auto path = dir / "prefs.db";
    std::map<std::string, std::string> expected;  // key -> value as text
    {
        // Enough pages that the restore takes a while to copy.
        auto store = PreferenceStore::Open(path);
        ASSERT_NE(store, nullptr);
        for (int i = 0; i < 400; ++i) {
            const std::string key = fmt::format("Paint{}", i),
                              value(40, static_cast<char>('a' + i % 26));
            ASSERT_TRUE(store->SetString(key, value));
            expected[key] = value;
        }
    }
    auto check = [&](const PreferenceStore& s, std::int64_t inFlight, const std::string& when) {
        for (const auto& [key, value] : expected) {
            const std::string got = s.TypeOf(key) == PreferenceStore::Type::Int
                                        ? std::to_string(s.GetInt(key))
                                        : s.GetString(key, "<absent>");
            if (key == KeyOf(inFlight) && got == std::to_string(inFlight)) continue;
            if (got != value)
                return ::testing::AssertionFailure()
                       << key << " is " << got << ", not " << value << " " << when;
        }
        return ::testing::AssertionSuccess();
    };

    std::int64_t next = 0;
    std::int64_t windowUs = 0;  // the time from fork to the first acknowledged write
    int duringRecovery = 0, acknowledged = 0;
    for (int round = 0; round < kills + 1; ++round) {
        const bool calibrate = round == 0;
        // The next start of the game: it completes what the kill interrupted.
        {
            PreferenceStore::OpenResult r{};
            auto store = PreferenceStore::Open(path, &r);
            ASSERT_NE(store, nullptr) << r.message;
            ASSERT_TRUE(check(*store, next - 1,
                              fmt::format("on the start after kill {}: {}", round, r.message)));
            ASSERT_TRUE(store->Save());
            ASSERT_TRUE(store->Backup());
        }
        for (const auto& damaged : testing::FilesContaining(dir.path(), ".damaged-"))
            fs::remove(damaged);
        switch (round % 3) {
            case 0:
                fs::remove(path);
                break;
            case 1:
                fs::resize_file(path, fs::file_size(path) / 2);
                break;
            default: {
                std::string bytes(fs::file_size(path), '\0');
                for (auto& c : bytes) c = static_cast<char>(rng());
                testing::WriteFile(path, bytes);
            }
        }

        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const std::int64_t first = next;
        const auto started = Clock::now();
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            RunRecoverer(path, first, fds[1]);
        }
        ::close(fds[1]);
        std::int64_t n = 0;
        if (calibrate) {
            ASSERT_EQ(::read(fds[0], &n, sizeof n), static_cast<ssize_t>(sizeof n));
            windowUs = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started)
                           .count();
            ASSERT_EQ(n, first);
        } else {
            std::uniform_int_distribution<std::int64_t> delay(0, windowUs * 3 / 2);
            std::this_thread::sleep_until(started + std::chrono::microseconds(delay(rng)));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << status;

        std::int64_t last = calibrate ? first : first - 1;
        if (calibrate) expected[KeyOf(first)] = std::to_string(first), ++acknowledged;
        while (::read(fds[0], &n, sizeof n) == sizeof n) {
            ASSERT_EQ(n, last + 1);
            last = n;
            expected[KeyOf(n)] = std::to_string(n);
            ++acknowledged;
        }
        ::close(fds[0]);
        if (last < first) ++duringRecovery;
        const std::int64_t inFlight = last + 1;
        next = inFlight + 1;

        // What the kill left, started on elsewhere: nothing acknowledged is missing.
        testing::TempDir scratch;
        CopyFiles(dir.path(), scratch.path());
        PreferenceStore::OpenResult r{};
        auto store = PreferenceStore::Open(scratch / "prefs.db", &r);
        ASSERT_NE(store, nullptr) << r.message;
        ASSERT_TRUE(check(*store, inFlight, fmt::format("after kill {} ({})", round, r.message)));
        ASSERT_EQ(testing::IntegrityCheck(scratch / "prefs.db"), "ok");
        if (store->TypeOf(KeyOf(inFlight)) && store->GetInt(KeyOf(inFlight)) == inFlight)
            expected[KeyOf(inFlight)] = std::to_string(inFlight);
    }
    log::SetConsoleOutput(true);
    EXPECT_GT(duringRecovery, kills / 4) << "too few kills landed inside the recovery";
    std::cout << "[ recovery ] " << kills << " kills over " << windowUs << " us, " << duringRecovery
              << " inside the recovery, " << acknowledged << " acknowledged writes\n";
}

}  // namespace
}  // namespace sky
