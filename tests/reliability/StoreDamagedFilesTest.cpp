// The game starts on a damaged store: truncated, bit-flipped, overwritten in places, a damaged
// log, or a file that was never ours; beside it a good backup, a damaged one or none. Never a
// crash; a damaged file is kept aside under a timestamped name, byte for byte; the backup is
// restored with one line saying from when; only without a good backup does the game start
// fresh, and it says so. Never is a damaged store silently read as a first run.
//
// SKYSHIFT_DAMAGED_FILES sets the number of files (200 by default; docs/quality.md gives the
// 1,000-file run).
#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <map>
#include <random>
#include <regex>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/PreferenceStore.h"
#include "platform/store/StoreTestSupport.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using Contents = std::map<std::string, std::string>;  // key -> value as text

Contents Read(const PreferenceStore& s) {
    Contents c;
    for (const auto& e : s.All())
        c[e.key] = e.type == PreferenceStore::Type::Text  ? e.s
                   : e.type == PreferenceStore::Type::Int ? std::to_string(e.i)
                                                          : fmt::format("{}", e.f);
    return c;
}

// The files one healthy game leaves behind, made once.
struct Originals {
    std::string db;         // a saved store, several pages
    std::string logDb;      // a store whose latest writes are still in its log...
    std::string log;        // ...this log
    std::string backup;     // an older last-good copy
    std::string foreignDb;  // another program's SQLite database
    Contents dbContents, logContents, backupContents;
};

Originals MakeOriginals() {
    testing::TempDir dir;
    Originals o;
    const auto path = dir / "prefs.db";
    {
        auto s = PreferenceStore::Open(path);
        s->SetInt("Coins", 77);
        s->SetString("TimeString", "638400000000000000");
        s->Save();
        s->Backup();
        for (int i = 0; i < 150; ++i)
            s->SetString(fmt::format("Car{}Paint", i), std::string(30, 'p'));
        s->SetInt("Coins", 1200);
        s->SetFloat("SoundVolume", 0.25f);
        s->Save();
        o.dbContents = Read(*s);
    }
    o.db = testing::ReadFile(path);
    o.backup = testing::ReadFile(path.string() + ".bak");
    // The backup's contents, read through a store of its own.
    testing::WriteFile(dir / "bak-only.db", o.backup);
    o.backupContents = Read(*PreferenceStore::Open(dir / "bak-only.db"));
    // A store closed without its last checkpoint: the log holds the latest writes.
    testing::WriteFile(dir / "log.db", o.db);
    testing::RunSqlKeepingLog(dir / "log.db",
                              "PRAGMA journal_mode=WAL; UPDATE prefs SET value = 'q' || value "
                              "WHERE key LIKE 'Car1%';");
    o.logDb = testing::ReadFile(dir / "log.db");
    o.log = testing::ReadFile(dir.path() / "log.db-wal");
    testing::WriteFile(dir / "log-copy.db", o.logDb);
    testing::WriteFile(dir / "log-copy.db-wal", o.log);
    o.logContents = Read(*PreferenceStore::Open(dir / "log-copy.db"));
    testing::RunSql(dir / "foreign.db",
                    "CREATE TABLE scores(name TEXT, points INTEGER);"
                    "INSERT INTO scores VALUES ('ann', 3);");
    o.foreignDb = testing::ReadFile(dir / "foreign.db");
    return o;
}

struct Damage {
    std::string kind;
    std::string db, log;  // the main file and its log ("" = no log) as the game finds them
};

Damage MakeDamage(const Originals& o, int i, std::mt19937& rng) {
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    Damage d;
    switch (i % 6) {
        case 0:
            d.kind = "truncated";
            d.db = o.db.substr(0, pick(o.db.size()));
            break;
        case 1: {
            d.kind = "bit-flipped";
            d.db = o.db;
            for (std::size_t k = 0, n = 1 + pick(8); k < n; ++k)
                d.db[pick(d.db.size())] ^= static_cast<char>(1 << pick(8));
            break;
        }
        case 2: {
            d.kind = "overwritten";
            d.db = o.db;
            const std::size_t len = 16 + pick(1024), at = pick(d.db.size() - len);
            for (std::size_t k = 0; k < len; ++k) d.db[at + k] = static_cast<char>(rng());
            break;
        }
        case 3: {
            d.kind = "foreign";
            switch (pick(5)) {
                case 0:
                    d.db = o.foreignDb;
                    break;
                case 1:
                    d.db = R"({"Coins": 1200, "CarLock": 3})";
                    break;
                case 2:
                    d.db = std::string("PK\x03\x04", 4) + std::string(pick(3000), 'z');
                    break;
                case 3:  // an SQLite header over random pages
                    d.db = o.db.substr(0, 100);
                    for (std::size_t k = 0, n = pick(16384); k < n; ++k)
                        d.db += static_cast<char>(rng());
                    break;
                default:
                    for (std::size_t k = 0, n = pick(20000); k < n; ++k)
                        d.db += static_cast<char>(rng());
            }
            break;
        }
        case 4: {
            d.kind = "damaged log";
            d.db = o.logDb;
            d.log = o.log;
            for (std::size_t k = 0, n = 1 + pick(6); k < n; ++k)
                d.log[pick(d.log.size())] ^= static_cast<char>(1 << pick(8));
            break;
        }
        default:
            d.kind = "truncated log";
            d.db = o.logDb;
            d.log = o.log.substr(0, pick(o.log.size()));
    }
    return d;
}

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

TEST(StoreDamagedFiles, NeverACrashNeverASilentFirstRun) {
    log::SetConsoleOutput(false);
    const Originals o = MakeOriginals();
    ASSERT_FALSE(o.log.empty());
    const int files = EnvInt("SKYSHIFT_DAMAGED_FILES", 200);
    std::mt19937 rng(20240501);
    const std::time_t backupTime = 1714557600;  // 2024-05-01 10:00:00 UTC
    const std::regex asideName(R"(prefs\.db\.damaged-\d{8}-\d{6}(-\d+)?)");
    std::map<std::string, int> outcomes;

    for (int i = 0; i < files; ++i) {
        const Damage d = MakeDamage(o, i, rng);
        const int backup = (i / 6) % 3;  // 0 good, 1 damaged, 2 none
        SCOPED_TRACE(fmt::format("file {}: {}, {} backup", i, d.kind,
                                 backup == 0   ? "good"
                                 : backup == 1 ? "damaged"
                                               : "no"));
        testing::TempDir dir;
        const auto path = dir / "prefs.db";
        testing::WriteFile(path, d.db);
        if (!d.log.empty()) testing::WriteFile(path.string() + "-wal", d.log);
        const fs::path bak = path.string() + ".bak";
        if (backup == 0) testing::WriteFile(bak, o.backup);
        if (backup == 1) testing::WriteFile(bak, o.backup.substr(0, o.backup.size() / 3));
        if (backup != 2) {
            const timespec times[2] = {{backupTime, 0}, {backupTime, 0}};
            ::utimensat(AT_FDCWD, bak.c_str(), times, 0);
        }

        log::Capture capture;
        PreferenceStore::OpenResult r{};
        auto store = PreferenceStore::Open(path, &r);
        ASSERT_EQ(capture.Count("store: "), 1) << ::testing::PrintToString(capture.lines());

        if (!store) {
            // Refused: the files are exactly as found.
            ++outcomes["refused"];
            EXPECT_EQ(testing::ReadFile(path), d.db) << r.message;
            continue;
        }
        if (r.message.find("damaged") != std::string::npos) {
            auto aside = testing::FilesContaining(dir.path(), "prefs.db.damaged-");
            std::erase_if(aside, [](const fs::path& p) { return p.string().ends_with("-wal"); });
            ASSERT_EQ(aside.size(), 1u) << r.message;
            EXPECT_TRUE(std::regex_match(aside[0].filename().string(), asideName));
            EXPECT_EQ(testing::ReadFile(aside[0]), d.db) << "not kept byte for byte";
            if (backup == 0) {
                ++outcomes["restored"];
                EXPECT_NE(r.message.find("restored the backup made at 2024-05-01 10:00:00 UTC"),
                          std::string::npos)
                    << r.message;
                EXPECT_EQ(Read(*store), o.backupContents);
            } else {
                ++outcomes["fresh"];
                EXPECT_NE(r.message.find("no usable backup"), std::string::npos) << r.message;
                EXPECT_NE(r.message.find("started a new store"), std::string::npos) << r.message;
                EXPECT_TRUE(store->All().empty());
            }
        } else {
            // Read as sound. Only a file that held nothing, with no backup to say otherwise, may
            // come up empty.
            const Contents got = Read(*store);
            if (got.empty()) {
                ++outcomes["empty"];
                EXPECT_NE(backup, 0) << "a first run over a good backup: " << r.message;
                EXPECT_NE(r.message.find("held no data"), std::string::npos) << r.message;
            } else if (got == o.dbContents || (!d.log.empty() && got == o.logContents)) {
                // The log's checksums drop a damaged transaction whole.
                ++outcomes["intact"];
            } else {
                // A flip inside a value leaves a sound file with another value; SQLite keeps no
                // checksums of its pages, so this cannot be told from a real write.
                ++outcomes["changed value"];
                std::string diff;
                for (const auto& [k, v] : got)
                    if (!o.dbContents.count(k) || o.dbContents.at(k) != v)
                        diff += k + "=" + v.substr(0, 40) + " ";
                EXPECT_TRUE(d.kind == "bit-flipped" || d.kind == "overwritten")
                    << r.message << "; " << diff << "; size " << d.db.size() << " of "
                    << o.db.size();
                EXPECT_EQ(got.size(), o.dbContents.size());
            }
        }
        EXPECT_EQ(testing::IntegrityCheck(path), "ok");
        EXPECT_TRUE(store->SetInt("Coins", 5));  // the game can go on with it
    }
    log::SetConsoleOutput(true);
    std::cout << "[ damaged  ] " << files << " files:";
    for (const auto& [what, n] : outcomes) std::cout << " " << what << " " << n << ",";
    std::cout << "\n";
}

}  // namespace
}  // namespace sky

namespace sky {
namespace {

// Another program's database caught in the middle of a transaction: its rollback journal is hot,
// so the first read of the file would roll it back, writing to the file and deleting the journal.
// The game judges a copy: the file and its journal are moved aside exactly as they were found.
TEST(StoreDamagedFiles, AHotJournalIsKeptAsFoundWithItsFile) {
    log::SetConsoleOutput(false);
    testing::TempDir dir;
    const auto source = dir / "other.db";
    ASSERT_EQ(testing::RunSql(
                  source,
                  "PRAGMA journal_mode=DELETE; CREATE TABLE t(x TEXT);"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
                  " INSERT INTO t SELECT randomblob(3000) FROM n;"),
              0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(source.c_str(), &other), SQLITE_OK);
    // A one-page cache spills the transaction's pages into the file before it commits.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA cache_size=10; BEGIN; UPDATE t SET x = randomblob(3000);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const std::string db = testing::ReadFile(source),
                      journal = testing::ReadFile(source.string() + "-journal");
    sqlite3_close_v2(other);
    ASSERT_FALSE(journal.empty());

    const auto path = dir / "prefs.db";
    testing::WriteFile(path, db);
    testing::WriteFile(path.string() + "-journal", journal);
    PreferenceStore::OpenResult r{};
    auto store = PreferenceStore::Open(path, &r);
    log::SetConsoleOutput(true);
    ASSERT_NE(store, nullptr) << r.message;
    ASSERT_NE(r.message.find("was damaged (not a skyshift store)"), std::string::npos) << r.message;
    auto aside = testing::FilesContaining(dir.path(), "prefs.db.damaged-");
    std::sort(aside.begin(), aside.end());
    ASSERT_EQ(aside.size(), 2u) << r.message;
    EXPECT_EQ(testing::ReadFile(aside[0]), db) << "the file was changed before it was moved aside";
    EXPECT_EQ(testing::ReadFile(aside[1]), journal) << "the journal was not kept";
    // Nothing of the judging is left behind.
    EXPECT_TRUE(testing::FilesContaining(dir.path(), ".skyshift-check-").empty());
}

}  // namespace
}  // namespace sky
