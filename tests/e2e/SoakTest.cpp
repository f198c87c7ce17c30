// The soak: the bot plays the ten missions round after round in one process, each round on a
// fresh store; resident memory after each round stays within 5% of the first round's. Under the
// sanitized build LeakSanitizer checks the whole process at exit. SKYSHIFT_SOAK_ROUNDS sets the
// rounds (2 in the test run, 5 in the long run of docs/quality.md).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/GameGlue.h"
#include "app/GameHost.h"
#include "app/console/Console.h"
#include "bot/Bot.h"

namespace skyshift::e2e {
namespace {

namespace fs = std::filesystem;

long ResidentKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Plays one round; *rss is the resident memory at its end, with the game still running.
int PlayRound(int round, long* rss) {
    const fs::path dir =
        fs::temp_directory_path() /
        ("skyshift-soak-" + std::to_string(::getpid()) + "-" + std::to_string(round));
    fs::remove_all(dir);
    fs::create_directories(dir);
    int won = 0;
    {
        GameHost host;
        HostOptions o;
        o.store = dir / "prefs.db";
        o.clock = "2026-06-01T12:00:00";
        o.userSettings = dir / "no-settings.json";
        std::string err;
        EXPECT_TRUE(host.Init(o, &err)) << err;
        std::ostringstream events;
        console::Console console(host, events, 60);
        AttachGame(console, host);
        bot::Bot bot(console, host);
        EXPECT_EQ(bot.Play(), 0) << "round " << round;
        won = bot.missionsWon();
        *rss = ResidentKb();
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return won;
}

TEST(Soak, TheBotPlaysRoundAfterRoundWithoutGrowing) {
    const char* env = std::getenv("SKYSHIFT_SOAK_ROUNDS");
    const int rounds = env ? std::max(2, std::atoi(env)) : 2;
    std::vector<long> rss;
    for (int r = 1; r <= rounds; ++r) {
        long kb = 0;
        EXPECT_EQ(PlayRound(r, &kb), 10) << "round " << r;
        rss.push_back(kb);
        std::printf("[ soak     ] round %d: resident %ld kB\n", r, rss.back());
    }
    for (std::size_t i = 1; i < rss.size(); ++i)
        EXPECT_LE(static_cast<double>(rss[i]), rss[0] * 1.05)
            << "round " << i + 1 << " grew past 5% of the first";
}

}  // namespace
}  // namespace skyshift::e2e
