// The bot against the real game: all ten missions from a fresh store, a recorded mission that
// replays to the same state digest, a mission it cannot win, and the time bound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameGlue.h"
#include "app/GameHost.h"
#include "app/console/Console.h"
#include "app/console/Recorder.h"
#include "bot/Bot.h"

namespace skyshift::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// One game with its console, on a fresh store in its own folder.
class Game {
public:
    // The process id and the name keep games apart, both between test processes and within one
    // test. The folder is emptied first because process ids come round again. If Init fails, no
    // console is made, so callers must check ok() before console().
    explicit Game(const std::string& name, fs::path assets = {}) {
        dir_ =
            fs::temp_directory_path() / ("skyshift-bot-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        HostOptions o;
        o.store = dir_ / "prefs.db";
        // A fixed start time, so that a run and its replay do not depend on the day they are made.
        o.clock = "2026-06-01T12:00:00";
        o.assets = std::move(assets);
        // This file does not exist in the emptied folder, so the settings of whoever runs the
        // tests stay out of it.
        o.userSettings = dir_ / "no-settings.json";
        std::string err;
        ok_ = host_.Init(o, &err);
        EXPECT_TRUE(ok_) << err;
        if (!ok_) return;
        // The 60 is the frame rate: in the script test below, a limit of 1.5 seconds ends on frame
        // 90.
        console_ = std::make_unique<console::Console>(host_, out_, 60);
        AttachGame(*console_, host_);
    }
    ~Game() {
        // The console was given the host and the output stream, so it goes first. The error code
        // keeps a failed removal from throwing out of the destructor.
        console_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    bool ok() const { return ok_; }
    console::Console& console() { return *console_; }
    GameHost& host() { return host_; }
    const fs::path& dir() const { return dir_; }
    // The output holds one JSON object per line, and each call parses all of it again, in the
    // order written. A result is a snapshot: events that come later need another call.
    std::vector<json> Events(const std::string& type) const {
        std::vector<json> out;
        std::istringstream in(out_.str());
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) {
                json j = json::parse(line);
                if (j["type"] == type) out.push_back(j);
            }
        return out;
    }
    // The last inspected state wins. Without one the result is null, which is why callers check
    // is_object() first.
    json LastState() const {
        json v;
        for (auto& e : Events("inspect"))
            if (e["path"] == "state") v = e["value"];
        return v;
    }

private:
    fs::path dir_;
    GameHost host_;
    std::ostringstream out_;
    std::unique_ptr<console::Console> console_;
    bool ok_ = false;
};

std::string Outcomes(const std::vector<json>& bots) {
    std::string s;
    for (auto& b : bots) s += b.dump() + "\n";
    return s;
}

TEST(Bot, WinsAllTenMissionsFromAFreshStoreAndTheKillsPayTheCoins) {
    Game g("ten");
    ASSERT_TRUE(g.ok());
    bot::Bot player(g.console(), g.host());
    // Play returns 0 when the missions are won, 1 when it gave up on one and 3 when the time bound
    // stopped it, as the tests here show.
    EXPECT_EQ(player.Play(), 0);

    const auto bots = g.Events("bot");
    // A lost try has a bot event of its own, so exactly ten events mean that each mission was won
    // at the first attempt.
    ASSERT_EQ(bots.size(), 10u) << Outcomes(bots);
    for (int n = 1; n <= 10; ++n) {
        const json& b = bots[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(b["mission"], n) << Outcomes(bots);
        EXPECT_EQ(b["outcome"], "won") << Outcomes(bots);
        EXPECT_GT(b["hp"].get<int>(), 0);
        EXPECT_GT(b["seconds"].get<double>(), 0);
    }

    // "LevelLock" climbs one mission at a time to 10.
    std::vector<int> locks;
    for (auto& p : g.Events("pref"))
        if (p["key"] == "LevelLock") locks.push_back(p["value"].get<int>());
    ASSERT_FALSE(locks.empty());
    EXPECT_EQ(locks.back(), 10);
    // Writing the same value again is allowed, but a step from 3 to 5 would fail.
    for (std::size_t i = 1; i < locks.size(); ++i) EXPECT_LE(locks[i] - locks[i - 1], 1);

    // Every rise of the balance during a mission is one kill's pay (30 for a car, 50 for an
    // aircraft), as many as the mission's kills; every fall is a car bought in the garage.
    int coins = 0, paid = 0, spent = 0, rises = 0;
    std::size_t mission = 0;
    std::vector<int> risesPerMission(10, 0);
    const auto prefs = g.Events("pref");
    for (auto& p : prefs) {
        // Both lists are in output order, so one forward pass assigns each change to a mission.
        // The comparison is strict: with bot events on frames 1000 and 2000, a change on frame
        // 1000 still belongs to the first mission and one on 1001 to the second.
        while (mission < bots.size() && p["frame"].get<long>() > bots[mission]["frame"].get<long>())
            ++mission;
        if (p["key"] != "Coins") continue;
        const int v = p["value"].get<int>();
        // The events carry the balance, not the change. A fresh store starts at 0, so balances of
        // 30, 80 and 50 read as +30, +50 and -30.
        const int delta = v - coins;
        coins = v;
        if (delta > 0) {
            EXPECT_TRUE(delta == 30 || delta == 50) << "a rise of " << delta;
            paid += delta;
            ++rises;
            // Changes after the last bot event leave the index at 10, past the end of the table.
            if (mission < risesPerMission.size()) ++risesPerMission[mission];
        } else if (delta < 0) {
            spent -= delta;
        }
    }
    for (std::size_t i = 0; i < bots.size(); ++i)
        EXPECT_EQ(risesPerMission[i], bots[i]["kills"].get<int>()) << i + 1;
    // Checks the bot's own figure against the sum of all changes, so a missed coin event would
    // show up here.
    EXPECT_EQ(bots.back()["coins"].get<int>(), paid - spent);
    EXPECT_GT(spent, 0) << "the bot never bought the next car";
}

TEST(Bot, ARecordedMissionReplaysToTheSameDigest) {
    // Kept outside the game's own folder, which is deleted at the end of the inner block, before
    // the replay reads the script.
    const fs::path script =
        fs::temp_directory_path() / ("skyshift-bot-" + std::to_string(::getpid()) + ".replay");
    json recorded;
    {
        Game g("record");
        ASSERT_TRUE(g.ok());
        console::Recorder rec;
        std::string err;
        ASSERT_TRUE(rec.Open(script, &err)) << err;
        // Attached before the bot plays, so that its commands reach the script from the first one
        // on.
        rec.Attach(g.console(), g.host().startStore());
        bot::Bot player(g.console(), g.host(), {.lastMission = 1});
        EXPECT_EQ(player.Play(), 0);
        rec.Finish();
        // The state is asked for by hand after the recording is closed. The replay below has no
        // such call: its state has to come out of running the recorded stream.
        g.console().Run(console::Command{"state", {}, 0});
        recorded = g.LastState();
        ASSERT_EQ(g.Events("bot").size(), 1u);
    }
    ASSERT_TRUE(recorded.is_object());
    EXPECT_EQ(recorded["scene"], "GamePlay");
    // Winning mission 1 unlocks mission 2.
    EXPECT_EQ(recorded["store"]["LevelLock"], 2);

    std::ifstream in(script);
    std::string first;
    // Skips blank lines and comments, leaving the first real command in the variable.
    while (std::getline(in, first) && (first.empty() || first[0] == '#')) {
    }
    EXPECT_EQ(first.rfind("run ", 0), 0u) << first;
    EXPECT_NE(first.find("seed=1"), std::string::npos) << first;
    EXPECT_NE(first.find("clock=2026-06-01T12:00:00"), std::string::npos) << first;
    EXPECT_NE(first.find("garage=browse"), std::string::npos) << first;
    EXPECT_NE(first.find("version=" SKYSHIFT_VERSION), std::string::npos) << first;
    // The stream goes back to the start so that the replay also gets the run line. The flags are
    // cleared first because seeking does nothing on a stream that has failed.
    in.clear();
    in.seekg(0);

    Game g("replay");
    ASSERT_TRUE(g.ok());
    EXPECT_EQ(g.console().RunStream(in, true), 0);
    const json replayed = g.LastState();
    ASSERT_TRUE(replayed.is_object());
    // The parts are compared before the digest, so a mismatch shows where the two runs differ and
    // not merely that they do.
    EXPECT_EQ(replayed["frame"], recorded["frame"]);
    EXPECT_EQ(replayed["store"], recorded["store"]);
    EXPECT_EQ(replayed["Manager"], recorded["Manager"]);
    EXPECT_EQ(replayed["objects"], recorded["objects"]);
    EXPECT_EQ(replayed["digest"], recorded["digest"]);
    std::error_code ec;
    fs::remove(script, ec);
}

// The real assets with mission 1's countdown cut to two seconds: no one wins that.
fs::path UnwinnableAssets(const fs::path& dir) {
    const fs::path real = fs::path(SKYSHIFT_SOURCE_DIR) / "assets";
    const fs::path out = dir / "assets";
    fs::create_directories(out / "scenes");
    // Everything unchanged is linked. The two files to be altered must not be: writing through a
    // link would change the real assets.
    for (auto& e : fs::directory_iterator(real))
        if (e.path().filename() != "scenes" && e.path().filename() != "missions.json")
            fs::create_symlink(e.path(), out / e.path().filename());
    // Mission 1's countdown, in the table and on its Timer (the scene is held to the table).
    std::ifstream tableIn(real / "missions.json");
    json table = json::parse(tableIn);
    table["missions"][0]["countdown"] = 2.0;
    std::ofstream(out / "missions.json") << table.dump();
    for (auto& e : fs::directory_iterator(real / "scenes"))
        if (e.path().filename() != "GamePlay.json")
            fs::create_symlink(e.path(), out / "scenes" / e.path().filename());
    std::ifstream in(real / "scenes" / "GamePlay.json");
    json scene = json::parse(in);
    bool cut = false;
    for (auto& o : scene["objects"]) {
        if (o["name"] != "Missions") continue;
        for (auto& m : o["children"]) {
            if (m["name"] != "Mission1") continue;
            for (auto& c : m["children"])
                if (c["name"] == "Timer") {
                    // Expects the timer to be the first component of the object named Timer.
                    c["components"][0]["time"] = 2.0;
                    cut = true;
                }
        }
    }
    // Without this check a renamed object would leave the scene uncut, and the failure would show
    // up far from its cause.
    EXPECT_TRUE(cut) << "no Timer under /Missions/Mission1";
    std::ofstream(out / "scenes" / "GamePlay.json") << scene.dump();
    return out;
}

TEST(Bot, AMissionItCannotWinEndsInBotEventsAndTheRunGoesOn) {
    const fs::path dir =
        fs::temp_directory_path() / ("skyshift-bot-assets-" + std::to_string(::getpid()));
    // Links left by an earlier run would make create_symlink throw.
    fs::remove_all(dir);
    {
        Game g("unwinnable", UnwinnableAssets(dir));
        ASSERT_TRUE(g.ok());
        bot::Bot player(g.console(), g.host(), {.lastMission = 10, .attempts = 2});
        EXPECT_EQ(player.Play(), 1);
        const auto bots = g.Events("bot");
        // Two lost tries with an event each, then a third event for giving up. Mission 2 is never
        // started, although lastMission is 10.
        ASSERT_EQ(bots.size(), 3u) << Outcomes(bots);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(bots[static_cast<std::size_t>(i)]["mission"], 1);
            EXPECT_EQ(bots[static_cast<std::size_t>(i)]["outcome"], "time over");
            EXPECT_EQ(bots[static_cast<std::size_t>(i)]["attempt"], i + 1);
        }
        EXPECT_EQ(bots[2]["outcome"], "gave up");
        // Between the two tries it pressed replay: the mission scene started again.
        int starts = 0;
        // Each comparison adds 0 or 1, so this counts the starts of the mission scene.
        for (auto& s : g.Events("scene")) starts += s["name"] == "GamePlay";
        EXPECT_EQ(starts, 2);
        EXPECT_TRUE(g.Events("error").empty());
    }
    // Comes after the inner block, when the game that reads these assets is gone.
    fs::remove_all(dir);
}

TEST(Bot, StopsAtTheTimeBoundWithStatusThreeAndSoDoesAScript) {
    {
        Game g("bound");
        ASSERT_TRUE(g.ok());
        g.console().SetTimeLimit(20);
        bot::Bot player(g.console(), g.host());
        EXPECT_EQ(player.Play(), 3);
        const auto quits = g.Events("quit");
        ASSERT_EQ(quits.size(), 1u);
        EXPECT_EQ(quits[0]["reason"], "max-seconds");
        // The limit is in game time and is met to the exact frame, so the quit event says 20.0.
        EXPECT_DOUBLE_EQ(quits[0]["t"].get<double>(), 20.0);
    }
    Game g("bound-script");
    ASSERT_TRUE(g.ok());
    g.console().SetTimeLimit(1.5);
    // The wait alone would take 10 seconds, so the limit strikes in the middle of a command: 1.5
    // seconds at 60 frames each is frame 90.
    std::istringstream script("wait 10\nscene\n");
    EXPECT_EQ(g.console().RunStream(script, true), 3);
    EXPECT_EQ(g.Events("quit").size(), 1u);
    EXPECT_EQ(g.console().frame(), 90u);
}

TEST(Bot, AReplayRecordedWithAnotherSeedSaysSo) {
    Game g("runline");
    ASSERT_TRUE(g.ok());
    // The run line names seed 7 while the game was started with the default of 1. That one
    // difference is the single error and gives status 1.
    std::istringstream script("run version=" SKYSHIFT_VERSION
                              " seed=7 garage=browse fps=60 store=fresh\nframes 1\n");
    EXPECT_EQ(g.console().RunStream(script, true), 1);
    const auto errors = g.Events("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0]["text"].get<std::string>().find("seed 7, this run has 1"),
              std::string::npos)
        << errors[0];
}

}  // namespace
}  // namespace skyshift::e2e
