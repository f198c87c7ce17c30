#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <limits>
#include <random>

#include "platform/core/Log.h"
#include "platform/store/PreferenceStore.h"
#include "platform/store/StoreTestSupport.h"

namespace sky {
namespace {

using testing::FilesContaining;
using testing::Mode;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
using Type = PreferenceStore::Type;

class PreferenceStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<PreferenceStore> OpenStore(PreferenceStore::OpenResult* r = nullptr) {
        auto s = PreferenceStore::Open(db, r);
        EXPECT_NE(s, nullptr);
        return s;
    }
    TempDir dir;
    std::filesystem::path db = dir / "prefs.db";
};

// The same reads and writes on the in-memory store and on the file.
class StoreKinds : public PreferenceStoreTest, public ::testing::WithParamInterface<bool> {
protected:
    std::unique_ptr<PreferenceStore> Make() {
        return GetParam() ? OpenStore() : PreferenceStore::InMemory();
    }
};

TEST_P(StoreKinds, RoundTripsAndMissingReadsGiveDefaults) {
    auto s = Make();
    EXPECT_EQ(s->GetInt("LevelLock"), 0);
    EXPECT_EQ(s->GetInt("LevelLock", 7), 7);
    EXPECT_EQ(s->GetFloat("SoundVolume", 1.f), 1.f);
    EXPECT_EQ(s->GetString("TimeString"), "");
    EXPECT_EQ(s->GetString("TimeString", "x"), "x");
    EXPECT_FALSE(s->HasKey("LevelLock"));
    EXPECT_EQ(s->TypeOf("LevelLock"), std::nullopt);

    ASSERT_TRUE(s->SetInt("LevelLock", 3));
    ASSERT_TRUE(s->SetFloat("SoundVolume", 0.25f));
    ASSERT_TRUE(s->SetString("TimeString", "-8584963722917775808"));
    EXPECT_EQ(s->GetInt("LevelLock"), 3);
    EXPECT_EQ(s->GetFloat("SoundVolume", 1.f), 0.25f);
    EXPECT_EQ(s->GetString("TimeString"), "-8584963722917775808");
    EXPECT_EQ(s->TypeOf("LevelLock"), Type::Int);
    EXPECT_EQ(s->TypeOf("SoundVolume"), Type::Float);
    EXPECT_EQ(s->TypeOf("TimeString"), Type::Text);
    ASSERT_TRUE(s->SetInt("LevelLock", 4));
    EXPECT_EQ(s->GetInt("LevelLock"), 4);
}

TEST_P(StoreKinds, AKeyHoldsOneTypeAndOtherReadsGiveTheDefault) {
    auto s = Make();
    ASSERT_TRUE(s->SetInt("k", 5));
    EXPECT_EQ(s->GetFloat("k", 2.f), 2.f);
    EXPECT_EQ(s->GetString("k", "d"), "d");
    ASSERT_TRUE(s->SetString("k", "five"));  // a write of another type replaces it
    EXPECT_EQ(s->GetInt("k", -1), -1);
    EXPECT_EQ(s->GetString("k"), "five");
    EXPECT_EQ(s->TypeOf("k"), Type::Text);
}

TEST_P(StoreKinds, AllIsSortedAndDeleteForgets) {
    auto s = Make();
    s->SetInt("b", 2);
    s->SetString("a", "x");
    s->SetFloat("c", 1.5f);
    auto all = s->All();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].key, "a");
    EXPECT_EQ(all[0].type, Type::Text);
    EXPECT_EQ(all[0].s, "x");
    EXPECT_EQ(all[1].key, "b");
    EXPECT_EQ(all[1].i, 2);
    EXPECT_EQ(all[2].key, "c");
    EXPECT_EQ(all[2].f, 1.5f);
    EXPECT_TRUE(s->DeleteKey("b"));
    EXPECT_TRUE(s->DeleteKey("never-there"));
    EXPECT_FALSE(s->HasKey("b"));
    EXPECT_EQ(s->All().size(), 2u);
}

TEST_P(StoreKinds, ListenersSeeEveryCommittedWrite) {
    auto s = Make();
    std::vector<std::string> seen;
    int id = s->AddWriteListener([&](const PreferenceStore::Entry& e) {
        // The write is already visible when the listener runs.
        seen.push_back(e.key + "=" + std::to_string(e.i) + "/" + e.s +
                       (s->HasKey(e.key) ? "" : " deleted"));
    });
    s->SetInt("Coins", 30);
    s->SetString("name", "car");
    s->SetInt("gone", 1);
    s->DeleteKey("gone");
    EXPECT_FALSE(s->SetFloat("nan", std::numeric_limits<float>::quiet_NaN()));
    s->RemoveWriteListener(id);
    s->SetInt("Coins", 60);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Coins=30/", "name=0/car", "gone=1/", "gone=0/ deleted"}));
}

INSTANTIATE_TEST_SUITE_P(Store, StoreKinds, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "InMemory"; });

TEST_F(PreferenceStoreTest, ValuesSurviveClosingAndReopening) {
    const std::string awkward("nul\0inside \xc3\xa9 text", 19);
    {
        auto s = OpenStore();
        s->SetInt("max", std::numeric_limits<int>::max());
        s->SetInt("min", std::numeric_limits<int>::min());
        s->SetFloat("third", 1.f / 3.f);
        s->SetFloat("tiny", std::numeric_limits<float>::denorm_min());
        s->SetString("awkward", awkward);
        s->SetString("", "empty key");
        s->SetInt("deleted", 1);
        s->DeleteKey("deleted");
    }
    PreferenceStore::OpenResult r{};
    auto s = OpenStore(&r);
    EXPECT_TRUE(r.ok);
    EXPECT_NE(r.message.find("opened"), std::string::npos) << r.message;
    EXPECT_EQ(s->GetInt("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(s->GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(s->GetFloat("third"), 1.f / 3.f);
    EXPECT_EQ(s->GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(s->GetString("awkward"), awkward);
    EXPECT_EQ(s->GetString(""), "empty key");
    EXPECT_FALSE(s->HasKey("deleted"));
    EXPECT_EQ(s->path(), db);
}

TEST_F(PreferenceStoreTest, CreatesDirectoriesAndOwnerOnlyFiles) {
    db = dir / "a" / "b" / "prefs.db";
    PreferenceStore::OpenResult r{};
    auto s = OpenStore(&r);
    EXPECT_NE(r.message.find("created a new store"), std::string::npos) << r.message;
    s->SetInt("x", 1);
    s->Backup();
    EXPECT_EQ(Mode(dir / "a"), 0700u);
    for (const char* suffix : {"", "-wal", "-shm", ".bak", ".lock"})
        EXPECT_EQ(Mode(db.string() + suffix), 0600u) << suffix;
}

TEST_F(PreferenceStoreTest, SaveMovesEverythingIntoTheMainFile) {
    auto s = OpenStore();
    for (int i = 0; i < 50; ++i) s->SetInt(fmt::format("k{}", i), i);
    EXPECT_GT(std::filesystem::file_size(db.string() + "-wal"), 0u);
    EXPECT_TRUE(s->Save());
    EXPECT_EQ(std::filesystem::file_size(db.string() + "-wal"), 0u);
    // A copy of the main file alone holds every key.
    std::filesystem::copy_file(db, dir / "copy.db");
    auto copy = PreferenceStore::Open(dir / "copy.db");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetInt("k49"), 49);
}

TEST_F(PreferenceStoreTest, InMemoryHasNoPathAndNoBackup) {
    auto s = PreferenceStore::InMemory();
    EXPECT_TRUE(s->path().empty());
    EXPECT_TRUE(s->Save());
    EXPECT_FALSE(s->Backup());
}

// ---- Bad files --------------------------------------------------------------------------------

std::string RandomBytes(std::size_t n) {
    std::mt19937 rng(42);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

struct DamageCase {
    const char* name;
    // Turns a healthy store file (several pages, fully saved) into a damaged one.
    std::function<void(const std::filesystem::path&)> damage;
    std::vector<std::string> reasons;  // the message names one of these
};

class DamagedFile : public PreferenceStoreTest, public ::testing::WithParamInterface<DamageCase> {
protected:
    // A store with enough keys to span several pages, closed cleanly.
    void MakeHealthyStore() {
        auto s = OpenStore();
        for (int i = 0; i < 300; ++i) s->SetString(fmt::format("key{}", i), std::string(40, 'v'));
        s->SetInt("Coins", 120);
        s->Save();
    }
};

TEST_P(DamagedFile, IsMovedAsideAndReportedAndAFreshStoreStarts) {
    MakeHealthyStore();
    GetParam().damage(db);
    const std::string damagedBytes = ReadFile(db);
    log::Capture capture;
    PreferenceStore::OpenResult r{};
    auto s = PreferenceStore::Open(db, &r);
    ASSERT_NE(s, nullptr) << r.message;
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(
        std::any_of(GetParam().reasons.begin(), GetParam().reasons.end(),
                    [&](const auto& why) { return r.message.find(why) != std::string::npos; }))
        << r.message;
    EXPECT_NE(r.message.find("moved it aside"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("started a new store"), std::string::npos) << r.message;
    EXPECT_EQ(capture.Count("store: "), 1) << ::testing::PrintToString(capture.lines());
    EXPECT_EQ(s->All().size(), 0u);

    auto aside = FilesContaining(dir.path(), "prefs.db.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), damagedBytes);  // kept byte for byte
    EXPECT_NE(r.message.find(aside[0].string()), std::string::npos);

    EXPECT_TRUE(s->SetInt("Coins", 5));  // the fresh store works and survives
    s.reset();
    EXPECT_EQ(PreferenceStore::Open(db)->GetInt("Coins"), 5);
}

void Truncate(const std::filesystem::path& p, std::uintmax_t size) {
    std::filesystem::resize_file(p, size);
}

INSTANTIATE_TEST_SUITE_P(
    Store, DamagedFile,
    ::testing::Values(
        DamageCase{"RandomBytes",
                   [](const auto& p) { WriteFile(p, RandomBytes(10000)); },
                   {"not a database"}},
        DamageCase{"TruncatedToAFewPages",
                   [](const auto& p) { Truncate(p, std::filesystem::file_size(p) / 2); },
                   {"malformed", "integrity check failed"}},
        DamageCase{"TruncatedInsideTheHeader",
                   [](const auto& p) { Truncate(p, 60); },
                   {"malformed", "not a database"}},
        DamageCase{"ForeignSqliteDatabase",
                   [](const auto& p) {
                       std::filesystem::remove(p);
                       testing::RunSql(p,
                                       "CREATE TABLE songs(title TEXT); INSERT INTO songs "
                                       "VALUES ('a'); PRAGMA user_version = 3;");
                   },
                   {"not a skyshift store"}},
        DamageCase{"OurIdButWrongSchema",
                   [](const auto& p) {
                       std::filesystem::remove(p);
                       testing::RunSql(p,
                                       "CREATE TABLE prefs(k TEXT, v); PRAGMA application_id = "
                                       "0x534B5953; PRAGMA user_version = 1;");
                   },
                   {"wrong schema"}},
        DamageCase{"PageGarbledInTheMiddle",
                   [](const auto& p) {
                       std::string bytes = ReadFile(p);
                       // Page 3's b-tree header and cell pointers.
                       for (std::size_t i = 2 * 4096; i < 2 * 4096 + 64; ++i) bytes[i] = '\x7f';
                       WriteFile(p, bytes);
                   },
                   {"malformed", "integrity check failed"}},
        DamageCase{"HeaderForbidsWriting",
                   [](const auto& p) {
                       std::string bytes = ReadFile(p);
                       bytes[18] =
                           '\x03';  // a write version no SQLite writes: the file opens read-only
                       WriteFile(p, bytes);
                   },
                   {"its header forbids writing"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferenceStoreTest, AnEmptyFileIsTakenAsAFreshStore) {
    WriteFile(db, "");
    PreferenceStore::OpenResult r{};
    auto s = OpenStore(&r);
    EXPECT_NE(r.message.find("held no data"), std::string::npos) << r.message;
    EXPECT_TRUE(FilesContaining(dir.path(), "damaged").empty());
    EXPECT_TRUE(s->SetInt("a", 1));
}

TEST_F(PreferenceStoreTest, ALogLeftWithoutItsDatabaseIsMovedAsideNotReplayed) {
    {
        auto s = OpenStore();
        s->SetInt("old", 1);
        std::filesystem::copy_file(db.string() + "-wal", dir / "saved-wal");
    }
    std::filesystem::remove(db);
    std::filesystem::copy_file(dir / "saved-wal", db.string() + "-wal");
    PreferenceStore::OpenResult r{};
    auto s = OpenStore(&r);
    EXPECT_NE(r.message.find("moved to"), std::string::npos) << r.message;
    EXPECT_EQ(FilesContaining(dir.path(), "prefs.db.orphan-").size(), 1u);
    EXPECT_FALSE(s->HasKey("old"));
}

TEST_F(PreferenceStoreTest, ADamagedFileIsRestoredFromTheLastGoodBackup) {
    {
        auto s = OpenStore();
        s->SetInt("Coins", 90);
        s->SetString("TimeString", "123");
        ASSERT_TRUE(s->Backup());
        s->SetInt("Coins", 120);  // after the backup: lost with the damaged file
    }
    WriteFile(db, RandomBytes(8192));
    std::filesystem::remove(db.string() + "-wal");
    log::Capture capture;
    PreferenceStore::OpenResult r{};
    auto s = OpenStore(&r);
    EXPECT_NE(r.message.find("restored the backup made at 20"), std::string::npos) << r.message;
    EXPECT_EQ(capture.Count("store: "), 1) << ::testing::PrintToString(capture.lines());
    EXPECT_EQ(s->GetInt("Coins"), 90);
    EXPECT_EQ(s->GetString("TimeString"), "123");
    EXPECT_EQ(FilesContaining(dir.path(), "prefs.db.damaged-").size(), 1u);
    EXPECT_EQ(Mode(db), 0600u);
    EXPECT_TRUE(s->SetInt("Coins", 95));
    s.reset();
    EXPECT_EQ(PreferenceStore::Open(db)->GetInt("Coins"), 95);
}

// The store file gone (a kill between moving a damaged file aside and restoring, a file system
// that lost it, a player who deleted it) while its backup is sound: the backup comes back, and is
// not overwritten by a fresh store's first save.
TEST_F(PreferenceStoreTest, AMissingStoreIsRestoredFromItsBackup) {
    {
        auto s = OpenStore();
        s->SetInt("Coins", 90);
        s->SetString("TimeString", "123");
        ASSERT_TRUE(s->Save());
        ASSERT_TRUE(s->Backup());
    }
    const std::string bak = ReadFile(db.string() + ".bak");
    std::filesystem::remove(db);
    log::Capture capture;
    PreferenceStore::OpenResult r{};
    auto s = OpenStore(&r);
    EXPECT_NE(r.message.find("was missing; restored the backup made at 20"), std::string::npos)
        << r.message;
    EXPECT_EQ(capture.Count("store: "), 1) << ::testing::PrintToString(capture.lines());
    EXPECT_EQ(s->GetInt("Coins"), 90);
    EXPECT_EQ(s->GetString("TimeString"), "123");
    EXPECT_EQ(Mode(db), 0600u);
    EXPECT_TRUE(s->SetInt("Coins", 95));
    EXPECT_TRUE(s->Save());
    s.reset();
    EXPECT_EQ(PreferenceStore::Open(db)->GetInt("Coins"), 95);

    // A backup of a newer game is not replaced by a fresh store: refused, left as found.
    std::filesystem::remove(db);
    std::filesystem::remove(db.string() + ".bak");
    testing::WriteFile(db.string() + ".bak", bak);
    ASSERT_EQ(testing::RunSql(db.string() + ".bak", "PRAGMA user_version = 7"), 0);
    const std::string newer = ReadFile(db.string() + ".bak");
    EXPECT_EQ(PreferenceStore::Open(db, &r), nullptr);
    EXPECT_NE(r.message.find("newer version"), std::string::npos) << r.message;
    EXPECT_EQ(ReadFile(db.string() + ".bak"), newer);
    EXPECT_FALSE(std::filesystem::exists(db));
}

// Anything in the schema but the game's own table is damage: a trigger that deletes every row
// would otherwise pass every check and silently lose each write, and the backup would copy it.
TEST_F(PreferenceStoreTest, AStoreWithObjectsOfItsOwnIsDamagedAndTheBackupRestored) {
    const std::pair<const char*, const char*> objects[] = {
        {"trigger wipe", "CREATE TRIGGER wipe AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END;"},
        {"view everything", "CREATE VIEW everything AS SELECT * FROM prefs;"},
        {"table extra", "CREATE TABLE extra(x);"},
        {"index byType", "CREATE INDEX byType ON prefs(type);"},
    };
    for (const auto& [what, sql] : objects) {
        SCOPED_TRACE(what);
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directory(dir.path());
        {
            auto s = OpenStore();
            ASSERT_TRUE(s->SetInt("Coins", 90));
            ASSERT_TRUE(s->Backup());
        }
        ASSERT_EQ(testing::RunSql(db, sql), SQLITE_OK);
        PreferenceStore::OpenResult r{};
        auto s = OpenStore(&r);
        ASSERT_NE(s, nullptr);
        EXPECT_NE(
            r.message.find(std::string("was damaged (it holds objects the game did not make: ") +
                           what + ")"),
            std::string::npos)
            << r.message;
        EXPECT_NE(r.message.find("restored the backup"), std::string::npos) << r.message;
        EXPECT_EQ(FilesContaining(dir.path(), "prefs.db.damaged-").size(), 1u);
        EXPECT_EQ(s->GetInt("Coins"), 90);
        EXPECT_TRUE(s->SetInt("Coins", 91));
        s.reset();
        EXPECT_EQ(OpenStore()->GetInt("Coins"), 91);
    }
}

// An object added by a foreign tool while the game runs is never copied into the backup, and a
// backup that holds one is not restored.
TEST_F(PreferenceStoreTest, TheBackupNeverCopiesForeignObjects) {
    auto s = OpenStore();
    ASSERT_TRUE(s->SetInt("Coins", 90));
    ASSERT_TRUE(s->Backup());
    const std::string bak = ReadFile(db.string() + ".bak");
    ASSERT_EQ(testing::RunSql(
                  db, "CREATE TRIGGER wipe AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END;"),
              SQLITE_OK);
    log::Capture capture;
    EXPECT_FALSE(s->Backup());
    EXPECT_EQ(capture.Count("objects the game did not make"), 1)
        << ::testing::PrintToString(capture.lines());
    EXPECT_EQ(ReadFile(db.string() + ".bak"), bak);
    s.reset();

    // The trigger in the backup only: the damaged file gets a fresh store, not the trigger.
    std::filesystem::rename(db, db.string() + ".bak");
    WriteFile(db, RandomBytes(8192));
    PreferenceStore::OpenResult r{};
    s = OpenStore(&r);
    EXPECT_NE(r.message.find("unusable too (it holds objects the game did not make: trigger wipe)"),
              std::string::npos)
        << r.message;
    EXPECT_TRUE(s->SetInt("Coins", 5));
    EXPECT_EQ(s->GetInt("Coins"), 5);
    s.reset();
    EXPECT_EQ(OpenStore()->GetInt("Coins"), 5);
}

TEST_F(PreferenceStoreTest, OpeningRefreshesTheBackup) {
    {
        auto s = OpenStore();
        s->SetInt("LevelLock", 4);
    }
    OpenStore();  // passes its checks: becomes the last-good copy
    WriteFile(db, RandomBytes(5000));
    EXPECT_EQ(OpenStore()->GetInt("LevelLock"), 4);
}

TEST_F(PreferenceStoreTest, WithADamagedBackupTooItStartsFreshAndSaysSo) {
    {
        auto s = OpenStore();
        s->SetInt("Coins", 90);
        s->Backup();
    }
    WriteFile(db, RandomBytes(8192));
    WriteFile(db.string() + ".bak", RandomBytes(4096));
    PreferenceStore::OpenResult r{};
    auto s = OpenStore(&r);
    EXPECT_NE(r.message.find("no usable backup"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("unusable too"), std::string::npos) << r.message;
    EXPECT_FALSE(s->HasKey("Coins"));
}

TEST_F(PreferenceStoreTest, AStoreFromANewerVersionIsRefusedAndLeftUntouched) {
    {
        auto s = OpenStore();
        s->SetInt("Coins", 90);
    }
    ASSERT_EQ(testing::RunSqlKeepingLog(db,
                                        "PRAGMA journal_mode = WAL; PRAGMA user_version = 2; "
                                        "INSERT INTO prefs VALUES ('newer', 0, 1)"),
              SQLITE_OK);
    // The newer game's last writes still sit in its log: that must survive too.
    const std::string bytes = ReadFile(db), wal = ReadFile(db.string() + "-wal");
    ASSERT_FALSE(wal.empty());
    log::Capture capture;
    PreferenceStore::OpenResult r{true, {}};
    EXPECT_EQ(PreferenceStore::Open(db, &r), nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("newer version"), std::string::npos) << r.message;
    EXPECT_EQ(capture.Count("newer version"), 1);
    EXPECT_EQ(ReadFile(db), bytes);
    EXPECT_EQ(ReadFile(db.string() + "-wal"), wal);
    EXPECT_TRUE(FilesContaining(dir.path(), "damaged").empty());
}

TEST_F(PreferenceStoreTest, ASecondOpenOfTheSameStoreIsRefused) {
    auto first = OpenStore();
    first->SetInt("Coins", 1);
    PreferenceStore::OpenResult r{true, {}};
    EXPECT_EQ(PreferenceStore::Open(db, &r), nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("in use by another running copy"), std::string::npos) << r.message;
    EXPECT_EQ(first->GetInt("Coins"), 1);
    EXPECT_TRUE(first->SetInt("Coins", 2));
    first.reset();
    EXPECT_EQ(OpenStore()->GetInt("Coins"), 2);  // the lock goes with the store
}

// Another running copy of the game holds the store; this one tries to reach the same file under
// another name, or after the lock file was deleted. The lock is on the store file itself, so every
// way is refused. The holder is a child process, as another copy of the game would be.
TEST_F(PreferenceStoreTest, AnyNameForAStoreInUseIsRefused) {
    struct Way {
        const char* name;
        std::function<std::filesystem::path(const std::filesystem::path&)> reach;
    };
    const Way ways[] = {
        {"a hard link",
         [](const auto& p) {
             auto other = p.parent_path() / "other.db";
             std::filesystem::create_hard_link(p, other);
             return other;
         }},
        {"a symbolic link",
         [](const auto& p) {
             auto other = p.parent_path() / "link.db";
             std::filesystem::create_symlink(p, other);
             return other;
         }},
        {"a deleted lock file",
         [](const auto& p) {
             std::filesystem::remove(p.string() + ".lock");
             return p;
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directory(dir.path());
        OpenStore()->SetInt("Coins", 1);
        int ready[2], done[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(done), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            log::SetConsoleOutput(false);
            auto held = PreferenceStore::Open(db);
            const char c = held ? 'y' : 'n';
            if (::write(ready[1], &c, 1) != 1) ::_exit(2);
            char wait;
            if (::read(done[0], &wait, 1) < 0) ::_exit(3);
            ::_exit(held && held->SetInt("Coins", 2) ? 0 : 4);
        }
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ASSERT_EQ(c, 'y');
        const auto other = way.reach(db);
        PreferenceStore::OpenResult r{true, {}};
        auto second = PreferenceStore::Open(other, &r);
        const bool refused = second == nullptr;
        second.reset();
        ASSERT_EQ(::write(done[1], "x", 1), 1);
        int status = 0;
        ::waitpid(pid, &status, 0);
        for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
        EXPECT_TRUE(refused) << r.message;
        EXPECT_NE(r.message.find("in use by another running copy"), std::string::npos) << r.message;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(OpenStore()->GetInt("Coins"), 2);
    }
}

// A kill during Backup() leaves prefs.db.bak-new (and its journal), a kill during a restore
// prefs.db.restore-new: the next start removes them, and the backup itself is kept.
TEST_F(PreferenceStoreTest, ABackupLeftUnfinishedIsCleanedAtTheNextStart) {
    // A store with no keys yet: the open makes no backup that would replace the leftovers.
    OpenStore();
    for (const char* left :
         {".bak-new", ".bak-new-journal", ".restore-new", ".restore-new-journal"})
        WriteFile(db.string() + left, RandomBytes(3000));
    auto s = OpenStore();
    EXPECT_EQ(FilesContaining(dir.path(), "-new"), std::vector<std::filesystem::path>{});
    EXPECT_TRUE(s->SetInt("Coins", 7));
    EXPECT_TRUE(s->Backup());
}

// On a file system mounted read-only after the game last ran (needs the right to mount: root on
// Linux; skipped elsewhere), the lock file exists: the message must not say it cannot be created.
TEST_F(PreferenceStoreTest, OnAReadOnlyFileSystemTheMessageSaysWhatFailed) {
    const auto at = dir / "mnt";
    std::filesystem::create_directory(at);
    if (::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4m,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << ")";
    const auto path = at / "prefs.db";
    {
        auto s = PreferenceStore::Open(path);
        ASSERT_NE(s, nullptr);
        s->SetInt("Coins", 7);
    }
    ASSERT_TRUE(std::filesystem::exists(path.string() + ".lock"));
    const bool remounted =
        ::mount(nullptr, at.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    PreferenceStore::OpenResult r{};
    auto s = remounted ? PreferenceStore::Open(path, &r) : nullptr;
    const std::string message = r.message;
    s.reset();
    ::umount2(at.c_str(), MNT_DETACH);
    ASSERT_TRUE(remounted);
    EXPECT_EQ(message.find("cannot create the lock file"), std::string::npos) << message;
    EXPECT_NE(message.find("on a file system mounted read-only"), std::string::npos) << message;
}

TEST_F(PreferenceStoreTest, AnUnopenableFileIsRefusedNotMovedAside) {
    std::filesystem::create_directory(db);  // a directory where the file should be
    PreferenceStore::OpenResult r{true, {}};
    EXPECT_EQ(PreferenceStore::Open(db, &r), nullptr);
    EXPECT_NE(r.message.find("refused"), std::string::npos) << r.message;
    EXPECT_TRUE(std::filesystem::is_directory(db));
    EXPECT_TRUE(FilesContaining(dir.path(), "damaged").empty());
}

// ---- Failing writes -----------------------------------------------------------------------

// The process may not write files past `bytes` (RLIMIT_FSIZE, which binds root too): the
// kernel answers EFBIG, as a full quota would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        old_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit lim = saved_;
        lim.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_);
    }

private:
    rlimit saved_{};
    void (*old_)(int);
};

TEST_F(PreferenceStoreTest, AFailedWriteLeavesMemoryUnchangedAndIsLoggedOnce) {
    auto s = OpenStore();
    ASSERT_TRUE(s->SetInt("Coins", 90));
    ASSERT_TRUE(s->SetString("TimeString", "1"));
    std::vector<std::string> events;
    s->AddWriteListener([&](const auto& e) { events.push_back(e.key); });
    log::Capture capture;
    {
        FileSizeLimit full(0);
        EXPECT_FALSE(s->SetInt("Coins", 120));
        EXPECT_FALSE(s->SetInt("Coins", 150));
        EXPECT_FALSE(s->SetString("TimeString", std::string(10000, 'x')));
        EXPECT_FALSE(s->SetFloat("SoundVolume", 0.5f));
        EXPECT_FALSE(s->DeleteKey("Coins"));
    }
    EXPECT_EQ(s->GetInt("Coins"), 90);
    EXPECT_EQ(s->GetString("TimeString"), "1");
    EXPECT_FALSE(s->HasKey("SoundVolume"));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(capture.Count("could not"), 1) << ::testing::PrintToString(capture.lines());
    EXPECT_NE(capture.lines().at(0).find("the value in memory is unchanged"), std::string::npos);

    EXPECT_TRUE(s->SetInt("Level", 2));  // once the disk takes writes again, so does the store
    EXPECT_EQ(capture.Count("work again (5 failed before)"), 1);
    s.reset();
    auto again = OpenStore();
    EXPECT_EQ(again->GetInt("Coins"), 90);
    EXPECT_EQ(again->GetString("TimeString"), "1");
    EXPECT_EQ(again->GetInt("Level"), 2);
    EXPECT_EQ(testing::IntegrityCheck(db), "ok");
}

TEST_F(PreferenceStoreTest, AWriteBlockedByAForeignToolFailsWithoutChangingMemory) {
    auto s = OpenStore();
    ASSERT_TRUE(s->SetInt("Coins", 90));
    sqlite3* tool = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &tool), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(tool, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    log::Capture capture;
    EXPECT_FALSE(s->SetInt("Coins", 120));
    EXPECT_EQ(s->GetInt("Coins"), 90);
    EXPECT_EQ(capture.Count("locked"), 1) << ::testing::PrintToString(capture.lines());
    sqlite3_exec(tool, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(tool);
    EXPECT_TRUE(s->SetInt("Coins", 120));
}

// ---- Default path -------------------------------------------------------------------------

TEST(PreferenceStorePath, FollowsTheEnvironment) {
    struct Case {
        const char* store;
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/x/custom.db", "/data", "/home/p", "/x/custom.db"},
        {nullptr, "/data", "/home/p", "/data/skyshift/prefs.db"},
        {"", "", "/home/p", "/home/p/.local/share/skyshift/prefs.db"},
        {nullptr, "relative/ignored", "/home/p", "/home/p/.local/share/skyshift/prefs.db"},
    };
    for (const auto& c : cases) {
        testing::ScopedEnv store("SKYSHIFT_STORE", c.store), xdg("XDG_DATA_HOME", c.xdg),
            home("HOME", c.home);
        EXPECT_EQ(PreferenceStore::DefaultPath(), c.expected);
    }
}

}  // namespace
}  // namespace sky
