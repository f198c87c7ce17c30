#include "platform/store/PreferenceStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

constexpr int kApplicationId = 0x534B5953;  // "SKYS": tells our file from any other SQLite file
constexpr int kSchemaVersion = 1;           // raise with a migration when the table changes
// Only a foreign tool (the sqlite3 shell) can hold the database lock, since a second copy of the
// game is stopped by the lock file; a frame must not wait long for it.
constexpr int kBusyTimeoutMs = 100;

constexpr const char* kSchema =
    "CREATE TABLE prefs("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"
    " value NOT NULL,"
    // No IN (...) here: it would make every write build a temporary table.
    " CHECK ((type = 0 AND typeof(value) = 'integer') OR (type = 1 AND typeof(value) = 'real')"
    "     OR (type = 2 AND typeof(value) = 'text'))"
    ") WITHOUT ROWID;";
constexpr const char* kExpectedColumns = "key:1,type:0,value:0";

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

fs::path WithSuffix(const fs::path& p, std::string_view suffix) {
    return fs::path(p.string() + std::string(suffix));
}

std::string UtcStamp(std::time_t t, const char* format) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

std::string Errno() {
    return std::strerror(errno);
}

// Creates an empty file readable by its owner only; SQLite gives its -wal and -shm files the
// same mode.
bool CreateOwnerOnly(const fs::path& p, std::string* err) {
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        *err = "cannot create " + p.string() + ": " + Errno();
        return false;
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

void SyncDir(const fs::path& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool Exists(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

// holdCheckpoint: no checkpoint when the connection closes, so a file we refuse or move aside is
// left exactly as it was found.
// vfs: SQLite's file layer by name; empty for the default one (tests put their own below it).
Db OpenDb(const fs::path& p, int flags, bool holdCheckpoint, const std::string& vfs,
          std::string* err) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(p.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                             vfs.empty() ? nullptr : vfs.c_str());
    Db db(raw);
    if (rc != SQLITE_OK) {
        *err = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        return nullptr;
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, holdCheckpoint ? 1 : 0, nullptr);
    return db;
}

int Exec(sqlite3* db, const char* sql, std::string* err) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK && err) *err = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return rc;
}

// One row, one column. Returns the SQLite result code; *text is empty for NULL.
int QueryOne(sqlite3* db, const char* sql, std::string* text, std::string* err) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Stmt stmt(raw);
    if (rc != SQLITE_OK) {
        *err = sqlite3_errmsg(db);
        return rc;
    }
    rc = sqlite3_step(raw);
    if (rc == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(raw, 0);
        *text = t ? reinterpret_cast<const char*>(t) : "";
        return SQLITE_OK;
    }
    if (rc == SQLITE_DONE) {
        text->clear();
        return SQLITE_OK;
    }
    *err = sqlite3_errmsg(db);
    return rc;
}

bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

enum class Verdict { Good, Empty, Damaged, Newer, Unreadable };
struct Check {
    Verdict verdict;
    std::string reason;
    long long version = 0;
};

// The objects in the schema other than the game's own table ("trigger wipe, view v"), empty when
// there are none. A trigger or a view of another program passes every other check and can change
// what each write does; such a store is damaged, and never copied into the backup.
int ForeignObjects(sqlite3* db, std::string* found, std::string* err) {
    return QueryOne(db,
                    "SELECT group_concat(type || ' ' || name, ', ') FROM "
                    "(SELECT type, name FROM sqlite_schema WHERE NOT (type = 'table' AND name = "
                    "'prefs') ORDER BY name)",
                    found, err);
}

// Decides what an existing file is, reading only.
Check Inspect(sqlite3* db) {
    std::string err, appId, version, objects;
    auto failed = [&](int rc) {
        return Check{IsDamage(rc) ? Verdict::Damaged : Verdict::Unreadable, err};
    };
    if (int rc = QueryOne(db, "PRAGMA application_id", &appId, &err)) return failed(rc);
    if (int rc = QueryOne(db, "PRAGMA user_version", &version, &err)) return failed(rc);
    if (int rc = QueryOne(db, "SELECT count(*) FROM sqlite_schema", &objects, &err))
        return failed(rc);
    long long id = std::atoll(appId.c_str()), ver = std::atoll(version.c_str());
    if (id == 0 && ver == 0 && objects == "0") return {Verdict::Empty, "no data"};
    if (id != kApplicationId) return {Verdict::Damaged, "not a skyshift store"};
    if (ver > kSchemaVersion) return {Verdict::Newer, "", ver};
    if (ver < 1) return {Verdict::Damaged, "unknown store version " + version};

    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(3)", -1, &raw, nullptr);
    Stmt check(raw);
    if (rc != SQLITE_OK) {
        err = sqlite3_errmsg(db);
        return failed(rc);
    }
    std::string report;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(raw, 0);
        if (!report.empty()) report += "; ";
        report += t ? reinterpret_cast<const char*>(t) : "";
    }
    if (rc != SQLITE_DONE) {
        err = sqlite3_errmsg(db);
        return failed(rc);
    }
    if (report != "ok") return {Verdict::Damaged, "integrity check failed: " + report};

    std::string columns;
    rc = QueryOne(db,
                  "SELECT group_concat(name || ':' || pk, ',') FROM "
                  "(SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid)",
                  &columns, &err);
    if (rc != SQLITE_OK) return failed(rc);
    if (columns != kExpectedColumns) return {Verdict::Damaged, "wrong schema"};
    std::string foreign;
    if (int rc = ForeignObjects(db, &foreign, &err)) return failed(rc);
    if (!foreign.empty())
        return {Verdict::Damaged, "it holds objects the game did not make: " + foreign};
    return {Verdict::Good, {}};
}

// SQLITE_OK, or SQLite's code with *err set.
int InitSchema(sqlite3* db, std::string* err) {
    std::string sql = std::string("BEGIN IMMEDIATE;") + kSchema +
                      "PRAGMA application_id = " + std::to_string(kApplicationId) +
                      ";PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";COMMIT;";
    if (int rc = Exec(db, sql.c_str(), err); rc != SQLITE_OK) {
        Exec(db, "ROLLBACK", nullptr);
        return rc;
    }
    return SQLITE_OK;
}

// SQLITE_OK, or SQLite's code with *err set.
int Configure(sqlite3* db, std::string* err) {
    std::string mode;
    if (int rc = QueryOne(db, "PRAGMA journal_mode = WAL", &mode, err); rc != SQLITE_OK) return rc;
    if (mode != "wal") {
        *err = "the file system refused WAL mode (journal mode " + mode + ")";
        return SQLITE_ERROR;
    }
    // NORMAL in WAL mode: a committed write survives a crash of the process; Save() adds the
    // full sync that also survives a power cut.
    if (int rc = Exec(db, "PRAGMA synchronous = NORMAL", err); rc != SQLITE_OK) return rc;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return SQLITE_OK;
}

// Moves the store and its write-ahead log to `<path>.damaged-<UTC time>`. The -shm file only
// indexes the log and is rebuilt, so it is removed.
bool MoveAside(const fs::path& path, const char* label, fs::path* moved, std::string* err) {
    std::string base =
        path.string() + "." + label + "-" + UtcStamp(std::time(nullptr), "%Y%m%d-%H%M%S");
    fs::path target = base;
    for (int n = 2; Exists(target) || Exists(WithSuffix(target, "-wal")); ++n)
        target = base + "-" + std::to_string(n);
    bool any = false;
    for (const char* suffix : {"", "-wal", "-journal"}) {
        fs::path from = WithSuffix(path, suffix);
        if (!Exists(from)) continue;
        struct stat st {};
        if (*suffix && ::stat(from.c_str(), &st) == 0 && st.st_size == 0) {
            ::unlink(from.c_str());  // an empty log holds nothing
            continue;
        }
        if (::rename(from.c_str(), WithSuffix(target, suffix).c_str()) != 0) {
            *err = "cannot move " + from.string() + ": " + Errno();
            return false;
        }
        any = true;
    }
    ::unlink(WithSuffix(path, "-shm").c_str());
    SyncDir(path.parent_path());
    *moved = any ? target : fs::path();
    return true;
}

// SQLite reads a short last page as if padded with zeros, so a file cut inside its last page
// can pass every check with a value silently changed. Checkpoints write whole pages; a log with
// frames in it may still hold the missing part, so the file is judged alone only without one.
std::string PartialPage(const fs::path& p) {
    struct stat st {};
    struct stat wal {};
    if (::stat(WithSuffix(p, "-wal").c_str(), &wal) == 0 && wal.st_size > 0) return {};
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    unsigned char header[100];
    const bool read =
        ::pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
        ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!read || std::memcmp(header, "SQLite format 3", 16) != 0) return {};
    long long pageSize = (header[16] << 8) | header[17];
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || st.st_size % pageSize == 0) return {};
    return fmt::format("truncated: {} bytes is not a whole number of {}-byte pages",
                       static_cast<long long>(st.st_size), pageSize);
}

// A private copy of a store file and its logs, judged in place of the file itself. Opening a
// file lets SQLite write to it (it rolls back a journal, replays or drops a log, fixes its
// header) before the game has judged it; a file then moved aside as damaged, or refused as
// unreadable, would no longer hold the bytes that were found. The copy lives in a fresh
// owner-only folder beside the store (the store's own disk and privacy), else under the system's
// temporary folder; where neither can be made the file is judged in place, which is logged.
class JudgedCopy {
public:
    JudgedCopy() = default;
    JudgedCopy(const JudgedCopy&) = delete;
    JudgedCopy& operator=(const JudgedCopy&) = delete;
    ~JudgedCopy() { Remove(); }

    // The path to judge: the copy, or `original` itself when no copy could be made.
    fs::path Make(const fs::path& original) {
        Remove();
        std::string why;
        fs::path parent = original.parent_path().empty() ? fs::path(".") : original.parent_path();
        for (const fs::path& where : {parent, TempFolder()}) {
            if (where.empty()) continue;
            std::string pattern = (where / ".skyshift-check-XXXXXX").string();
            if (!::mkdtemp(pattern.data())) {
                why = "cannot create a folder in " + where.string() + ": " + Errno();
                continue;
            }
            dir_ = pattern;
            const fs::path copy = dir_ / original.filename();
            bool ok = true;
            for (const char* suffix : {"", "-wal", "-journal"})
                ok = ok &&
                     CopyIfPresent(WithSuffix(original, suffix), WithSuffix(copy, suffix), &why);
            if (ok) return copy;
            Remove();
        }
        log::Warn(
            "store: no private copy of {} could be made to judge it ({}); judging the file "
            "itself",
            original.string(), why);
        return original;
    }

private:
    static fs::path TempFolder() {
        const char* t = std::getenv("TMPDIR");
        return fs::path(t && t[0] == '/' ? t : "/tmp");
    }

    // Copies `from` (if it exists) to a new owner-only file `to`.
    static bool CopyIfPresent(const fs::path& from, const fs::path& to, std::string* why) {
        int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) {
            if (errno == ENOENT) return true;
            *why = "cannot read " + from.string() + ": " + Errno();
            return false;
        }
        int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0) {
            *why = "cannot create " + to.string() + ": " + Errno();
            ::close(in);
            return false;
        }
        char buf[1 << 16];
        bool ok = true;
        for (;;) {
            ssize_t n = ::read(in, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                *why = "cannot read " + from.string() + ": " + Errno();
                ok = false;
            }
            if (n <= 0) break;
            for (ssize_t done = 0; ok && done < n;) {
                ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
                if (w < 0 && errno == EINTR) continue;
                if (w < 0) {
                    *why = "cannot write " + to.string() + ": " + Errno();
                    ok = false;
                } else {
                    done += w;
                }
            }
            if (!ok) break;
        }
        ::close(in);
        ::close(out);
        return ok;
    }

    void Remove() {
        if (dir_.empty()) return;
        std::error_code ec;
        fs::remove_all(dir_, ec);
        dir_.clear();
    }

    fs::path dir_;
};

std::string ModifiedAt(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return "an unknown time";
    return UtcStamp(st.st_mtime, "%Y-%m-%d %H:%M:%S UTC");
}

// What restoring the backup came to.
struct Restore {
    enum { Restored, Unusable, Newer } outcome;
    std::string problem;  // Unusable: why
};

// Puts a sound `<path>.bak` back at `path` (which must not exist). The backup is judged on a
// private copy and is only ever read; its contents are written to `<path>.restore-new`, synced,
// and renamed to `path`. A kill at any point leaves the backup as it was and either no store (the
// next start restores again) or the whole restored one.
Restore RestoreBackup(const fs::path& path, const std::string& vfs, std::string* err) {
    const fs::path bak = WithSuffix(path, ".bak");
    if (!Exists(bak)) return {Restore::Unusable, "there is none"};
    JudgedCopy copy;
    Db from = OpenDb(copy.Make(bak), SQLITE_OPEN_READWRITE, true, vfs, err);
    Check check = from ? Inspect(from.get()) : Check{Verdict::Unreadable, *err};
    if (check.verdict == Verdict::Newer) return {Restore::Newer, {}};
    if (check.verdict != Verdict::Good)
        return {Restore::Unusable, bak.string() + " is unusable too (" + check.reason + ")"};
    const fs::path fresh = WithSuffix(path, ".restore-new");
    ::unlink(fresh.c_str());
    ::unlink(WithSuffix(fresh, "-journal").c_str());
    bool ok = CreateOwnerOnly(fresh, err);
    if (ok) {
        Db to = OpenDb(fresh, SQLITE_OPEN_READWRITE, false, vfs, err);
        ok = to != nullptr;
        if (ok) {
            // synchronous = FULL (SQLite's default outside WAL): the copy is on disk when the
            // step returns.
            sqlite3_backup* b = sqlite3_backup_init(to.get(), "main", from.get(), "main");
            int rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
            sqlite3_backup_finish(b);
            ok = rc == SQLITE_DONE;
            if (!ok) *err = sqlite3_errmsg(to.get());
        }
    }
    if (ok && ::rename(fresh.c_str(), path.c_str()) != 0) {
        *err = "cannot rename " + fresh.string() + ": " + Errno();
        ok = false;
    }
    if (!ok) {
        ::unlink(fresh.c_str());
        ::unlink(WithSuffix(fresh, "-journal").c_str());
        return {Restore::Unusable, "restoring it failed: " + *err};
    }
    SyncDir(path.parent_path());
    return {Restore::Restored, {}};
}

}  // namespace

std::unique_ptr<PreferenceStore> PreferenceStore::InMemory() {
    return std::unique_ptr<PreferenceStore>(new PreferenceStore());
}

std::filesystem::path PreferenceStore::DefaultPath() {
    if (const char* s = std::getenv("SKYSHIFT_STORE"); s && *s) return s;
    const fs::path data = paths::DataDir();
    return data.empty() ? fs::path() : data / "prefs.db";
}

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::filesystem::path& path,
                                                       OpenResult* result) {
    return Open(path, result, {});
}

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::filesystem::path& path,
                                                       OpenResult* result, const std::string& vfs) {
    auto finish = [&](std::unique_ptr<PreferenceStore> store, log::Level level,
                      const std::string& message) {
        log::Write(level, "store: " + message);
        if (result) *result = OpenResult{store != nullptr, message};
        return store;
    };
    auto refuse = [&](const std::string& message) {
        return finish(nullptr, log::Level::Error, message);
    };
    if (path.empty()) return refuse("no store path given; refused");
    const std::string name = path.string();

    std::string err;
    if (!paths::MakePrivateDirs(path.parent_path(), &err))
        return refuse(err + "; the store was not opened");

    // Two locks live as long as the store; a second copy of the game on the same file would
    // otherwise interleave its writes with ours. The lock file serialises opens by this path (a
    // damaged file is moved aside and replaced under it); the store file itself is locked too,
    // so that any other name for it (a hard link, a symbolic link, this path after the lock file
    // was deleted) finds it in use.
    fs::path lockPath = WithSuffix(path, ".lock");
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int e = errno;
        // An existing lock file on a read-only file system: flock needs no write access.
        if (Exists(lockPath)) fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return refuse(
                (Exists(lockPath) ? "cannot open the lock file " : "cannot create the lock file ") +
                lockPath.string() + ": " + std::strerror(e));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK)
            return refuse(name + " is in use by another running copy of the game; refused");
        return refuse("cannot lock " + lockPath.string() + ": " + std::strerror(e));
    }
    const fs::path bak = WithSuffix(path, ".bak");
    std::unique_ptr<PreferenceStore> store(new PreferenceStore());
    store->path_ = path;
    store->lockFd_ = fd;
    store->vfs_ = vfs;

    // flock, not fcntl: SQLite's own fcntl locks on the file are a separate set, and closing
    // this descriptor (after SQLite's) drops none of them. Taken again on each new file that
    // becomes the store (a fresh one, a restored backup).
    bool inUse = false;
    auto lockStoreFile = [&]() -> bool {
        int f = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (f < 0) {
            err = "cannot open " + name + " to lock it: " + Errno();
            return false;
        }
        if (::flock(f, LOCK_EX | LOCK_NB) != 0) {
            const int e = errno;
            ::close(f);
            inUse = e == EWOULDBLOCK;
            err = "cannot lock " + name + ": " + std::strerror(e);
            return false;
        }
        if (store->fileLockFd_ >= 0) ::close(store->fileLockFd_);
        store->fileLockFd_ = f;
        return true;
    };
    const std::string inUseMessage =
        name + " is in use by another running copy of the game; refused";

    // Nothing could be saved there: say so, rather than what SQLite says of its -shm file.
    struct statvfs fsInfo {};
    if (::statvfs(path.parent_path().empty() ? "." : path.parent_path().c_str(), &fsInfo) == 0 &&
        (fsInfo.f_flag & ST_RDONLY))
        return refuse(name +
                      " is on a file system mounted read-only, where no progress could "
                      "be saved; refused, the file is left untouched");

    // What a kill during a backup or a restore left: our own half-written copies.
    for (const char* left :
         {".bak-new", ".bak-new-journal", ".restore-new", ".restore-new-journal"})
        ::unlink(WithSuffix(path, left).c_str());

    constexpr int kCreate = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    log::Level level = log::Level::Info;
    std::string message;
    Db db;
    auto startFresh = [&]() -> bool {
        if (!CreateOwnerOnly(path, &err) || !lockStoreFile()) return false;
        db = OpenDb(path, kCreate, false, vfs, &err);
        return db && Configure(db.get(), &err) == SQLITE_OK &&
               InitSchema(db.get(), &err) == SQLITE_OK;
    };

    if (!Exists(path)) {
        // A log without its database would be replayed into the new file.
        fs::path orphan;
        if (Exists(WithSuffix(path, "-wal")) || Exists(WithSuffix(path, "-journal"))) {
            if (!MoveAside(path, "orphan", &orphan, &err)) return refuse(err + "; refused");
        }
        // Gone beside its backup (a kill between moving a damaged file aside and restoring, a
        // file system that lost it): the backup comes back. A fresh store here would overwrite
        // the backup with its first save.
        const Restore restore = RestoreBackup(path, vfs, &err);
        if (restore.outcome == Restore::Newer)
            return refuse(name + " is missing and its backup " + bak.string() +
                          " was written by a newer version of the game; refused");
        if (restore.outcome == Restore::Restored) {
            if (!lockStoreFile()) return refuse(inUse ? inUseMessage : err + "; refused");
            db = OpenDb(path, SQLITE_OPEN_READWRITE, false, vfs, &err);
            if (!db || Configure(db.get(), &err) != SQLITE_OK)
                return refuse("cannot set up the restored " + name + ": " + err);
            level = log::Level::Warn;
            message = name + " was missing; restored the backup made at " + ModifiedAt(bak);
        } else {
            if (!startFresh()) return refuse("cannot create " + name + ": " + err);
            message = "created a new store at " + name;
            if (Exists(bak)) {
                level = log::Level::Warn;
                message += " (its backup could not be used: " + restore.problem + ")";
            }
        }
        if (!orphan.empty()) {
            level = log::Level::Warn;
            message += " (a log left without its database was moved to " + orphan.string() + ")";
        }
    } else {
        // A file that cannot even be opened to lock it is refused by the judging below.
        if (!lockStoreFile() && inUse) return refuse(inUseMessage);
        // Everything up to the verdict happens on a copy: the file itself is opened only once it
        // is known to be good or empty.
        JudgedCopy copy;
        const fs::path judged = copy.Make(path);
        db = OpenDb(judged, SQLITE_OPEN_READWRITE, true, vfs, &err);
        if (!db)
            return refuse("cannot open " + name + " (" + err +
                          "); refused, the file is left untouched");
        Check check = Inspect(db.get());
        // An empty file beside a backup is a store that lost its data (a file system that kept
        // the name but not the contents after a crash), not a first run.
        if (check.verdict == Verdict::Empty && Exists(bak))
            check = {Verdict::Damaged, "it held no data, but a backup exists"};
        if (check.verdict == Verdict::Good)
            if (std::string cut = PartialPage(path); !cut.empty()) check = {Verdict::Damaged, cut};
        if (check.verdict == Verdict::Good || check.verdict == Verdict::Empty) {
            int rc = Configure(db.get(), &err);
            // A file whose header forbids writing, though the file system allows it, is damaged
            // too: every save of the game would fail.
            if (rc == SQLITE_OK && sqlite3_db_readonly(db.get(), "main") == 1 &&
                ::access(path.c_str(), W_OK) == 0) {
                rc = SQLITE_CORRUPT;
                err = "its header forbids writing";
            }
            if (rc == SQLITE_OK && check.verdict == Verdict::Empty) rc = InitSchema(db.get(), &err);
            // The checks passed but setting the file up found damage: it is treated as damaged.
            if (rc != SQLITE_OK && IsDamage(rc))
                check = {Verdict::Damaged, err};
            else if (rc != SQLITE_OK)
                return refuse("cannot set up " + name + ": " + err);
            // Judged good on the copy: the same set-up on the file itself.
            if (judged != path && check.verdict != Verdict::Damaged) {
                db.reset();
                db = OpenDb(path, SQLITE_OPEN_READWRITE, false, vfs, &err);
                rc = db ? Configure(db.get(), &err) : SQLITE_CANTOPEN;
                if (rc == SQLITE_OK && check.verdict == Verdict::Empty)
                    rc = InitSchema(db.get(), &err);
                if (rc != SQLITE_OK) return refuse("cannot set up " + name + ": " + err);
            }
        }
        switch (check.verdict) {
            case Verdict::Good:
                break;
            case Verdict::Empty:
                message = name + " held no data; started a new store";
                break;
            case Verdict::Newer:
                return refuse(fmt::format(
                    "{} was written by a newer version of the game (store version {}, this game "
                    "reads up to {}); refused, the file is left untouched",
                    name, check.version, kSchemaVersion));
            case Verdict::Unreadable:
                return refuse("cannot read " + name + " (" + check.reason +
                              "); refused, the file is left untouched");
            case Verdict::Damaged: {
                db.reset();
                fs::path aside;
                if (!MoveAside(path, "damaged", &aside, &err))
                    return refuse(name + " is damaged (" + check.reason +
                                  ") and could not be moved aside (" + err + "); refused");
                level = log::Level::Warn;
                message = name + " was damaged (" + check.reason + "); moved it aside to " +
                          aside.string();
                const Restore restore = RestoreBackup(path, vfs, &err);
                if (restore.outcome == Restore::Newer)
                    return refuse(message + "; its backup " + bak.string() +
                                  " was written by a newer version of the game; refused");
                if (restore.outcome == Restore::Restored) {
                    if (!lockStoreFile()) return refuse(inUse ? inUseMessage : err + "; refused");
                    db = OpenDb(path, SQLITE_OPEN_READWRITE, false, vfs, &err);
                    if (!db || Configure(db.get(), &err) != SQLITE_OK)
                        return refuse(message + "; cannot set up the restored store: " + err);
                    message += " and restored the backup made at " + ModifiedAt(bak);
                    break;
                }
                const std::string bakProblem = restore.problem;
                if (!startFresh()) return refuse(message + "; cannot create a new store: " + err);
                message += "; no usable backup (" + bakProblem + "), started a new store";
                break;
            }
        }
    }

    store->db_ = db.release();
    if (!store->Prepare(&err) || !store->Load(&err))
        return refuse("cannot read " + name + ": " + err + "; refused");
    if (message.empty()) message = fmt::format("opened {} ({} keys)", name, store->values_.size());
    // The file just passed its checks: it becomes the last-good copy.
    if (!store->values_.empty()) store->Backup();
    return finish(std::move(store), level, message);
}

bool PreferenceStore::Prepare(std::string* problem) {
    const char* upsert =
        "INSERT INTO prefs(key, type, value) VALUES (?1, ?2, ?3) "
        "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
    if (sqlite3_prepare_v3(db_, upsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v3(db_, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                           &erase_, nullptr) != SQLITE_OK) {
        *problem = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

bool PreferenceStore::Load(std::string* problem) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &raw, nullptr) !=
        SQLITE_OK) {
        *problem = sqlite3_errmsg(db_);
        return false;
    }
    Stmt stmt(raw);
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_blob(raw, 0)),
                        static_cast<std::size_t>(sqlite3_column_bytes(raw, 0)));
        int type = sqlite3_column_int(raw, 1);
        int storage = sqlite3_column_type(raw, 2);
        Value v;
        v.type = Type::Int;
        bool readable = false;
        if (type == 0 && storage == SQLITE_INTEGER) {
            sqlite3_int64 n = sqlite3_column_int64(raw, 2);
            readable = n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
            v.i = static_cast<int>(n);
        } else if (type == 1 && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
            v.type = Type::Float;
            v.f = static_cast<float>(sqlite3_column_double(raw, 2));
            readable = true;
        } else if (type == 2 && storage == SQLITE_TEXT) {
            v.type = Type::Text;
            v.s.assign(reinterpret_cast<const char*>(sqlite3_column_text(raw, 2)),
                       static_cast<std::size_t>(sqlite3_column_bytes(raw, 2)));
            readable = true;
        }
        // The table's checks keep such rows out; one edited in by hand costs only itself.
        if (!readable) {
            log::Warn("store: key '{}' in {} holds a value of no known type; it reads as absent",
                      key, path_.string());
            continue;
        }
        values_.insert_or_assign(std::move(key), std::move(v));
    }
    if (rc != SQLITE_DONE) {
        *problem = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

PreferenceStore::~PreferenceStore() {
    if (failedInSession_ > 0)
        log::Warn("store: {} writes to {} failed in this session", failedInSession_,
                  path_.string());
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    if (db_) sqlite3_close_v2(db_);
    if (fileLockFd_ >= 0) ::close(fileLockFd_);
    if (lockFd_ >= 0) ::close(lockFd_);
}

const PreferenceStore::Value* PreferenceStore::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    const Value* v = Find(key);
    return v && v->type == Type::Int ? v->i : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    const Value* v = Find(key);
    return v && v->type == Type::Float ? v->f : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const Value* v = Find(key);
    return v && v->type == Type::Text ? v->s : std::string(defaultValue);
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return Find(key) != nullptr;
}

std::optional<PreferenceStore::Type> PreferenceStore::TypeOf(std::string_view key) const {
    const Value* v = Find(key);
    if (!v) return std::nullopt;
    return v->type;
}

bool PreferenceStore::SetInt(std::string_view key, int value) {
    Value v;
    v.type = Type::Int;
    v.i = value;
    return Write(key, std::move(v));
}

bool PreferenceStore::SetFloat(std::string_view key, float value) {
    // SQLite turns NaN into NULL; refuse it here rather than store something else.
    if (std::isnan(value)) {
        log::Error("store: refused to write NaN to '{}'; the value in memory is unchanged", key);
        return false;
    }
    Value v;
    v.type = Type::Float;
    v.f = value;
    return Write(key, std::move(v));
}

bool PreferenceStore::SetString(std::string_view key, std::string_view value) {
    Value v;
    v.type = Type::Text;
    v.s = value;
    return Write(key, std::move(v));
}

bool PreferenceStore::Write(std::string_view key, Value value) {
    if (db_ && !Persist(key, value)) return false;
    Entry entry{std::string(key), value.type, value.i, value.f, value.s};
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
    Notify(entry);
    return true;
}

bool PreferenceStore::Persist(std::string_view key, const Value& value) {
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, static_cast<int>(value.type));
    switch (value.type) {
        case Type::Int:
            sqlite3_bind_int(upsert_, 3, value.i);
            break;
        case Type::Float:
            sqlite3_bind_double(upsert_, 3, value.f);
            break;
        case Type::Text:
            sqlite3_bind_text(upsert_, 3, value.s.data(), static_cast<int>(value.s.size()),
                              SQLITE_STATIC);
            break;
    }
    int rc = sqlite3_step(upsert_);
    int systemErrno = sqlite3_system_errno(db_);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    if (rc != SQLITE_DONE) {
        ReportFailure("write", key, rc, systemErrno);
        return false;
    }
    ReportSuccess();
    return true;
}

bool PreferenceStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return true;
    if (db_) {
        sqlite3_bind_text(erase_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        int rc = sqlite3_step(erase_);
        int systemErrno = sqlite3_system_errno(db_);
        sqlite3_reset(erase_);
        sqlite3_clear_bindings(erase_);
        if (rc != SQLITE_DONE) {
            ReportFailure("delete", key, rc, systemErrno);
            return false;
        }
        ReportSuccess();
    }
    // Listeners see the key reading its defaults again; HasKey tells a deletion apart.
    Entry entry{std::string(key), it->second.type, 0, 0.f, {}};
    values_.erase(it);
    Notify(entry);
    return true;
}

bool PreferenceStore::Save() {
    if (!db_) return true;
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        ReportFailure("save", {}, rc, sqlite3_system_errno(db_));
        return false;
    }
    ReportSuccess();
    if (backupOnSave_) Backup();  // a failed backup is logged and keeps the previous one
    return true;
}

void PreferenceStore::SetBackupOnSave(bool on) {
    backupOnSave_ = on;
}

bool PreferenceStore::Backup() {
    if (!db_) {
        log::Info("store: an in-memory store has no file to back up");
        return false;
    }
    const fs::path bak = WithSuffix(path_, ".bak"), fresh = WithSuffix(path_, ".bak-new");
    std::string err, foreign;
    // A foreign tool may have added a trigger or a view since the open checked the file; the
    // backup must not carry it.
    if (ForeignObjects(db_, &foreign, &err) != SQLITE_OK) {
        log::Error("store: backup of {} failed ({}); the previous backup is kept", path_.string(),
                   err);
        return false;
    }
    if (!foreign.empty()) {
        log::Error(
            "store: backup of {} refused: it now holds objects the game did not make ({}); "
            "the previous backup is kept",
            path_.string(), foreign);
        return false;
    }
    // The old backup stays until the new one is complete on disk.
    bool ok = CreateOwnerOnly(fresh, &err);
    if (ok) {
        Db to = OpenDb(fresh, SQLITE_OPEN_READWRITE, false, vfs_, &err);
        ok = to != nullptr;
        if (ok) {
            sqlite3_backup* b = sqlite3_backup_init(to.get(), "main", db_, "main");
            int rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
            sqlite3_backup_finish(b);
            std::string mode;
            ok = rc == SQLITE_DONE &&
                 QueryOne(to.get(), "PRAGMA journal_mode = DELETE", &mode, &err) == SQLITE_OK;
            if (rc != SQLITE_DONE) err = sqlite3_errmsg(to.get());
        }
    }
    if (ok && ::rename(fresh.c_str(), bak.c_str()) != 0) {
        err = "cannot rename to " + bak.string() + ": " + Errno();
        ok = false;
    }
    if (!ok) {
        ::unlink(fresh.c_str());
        log::Error("store: backup of {} failed ({}); the previous backup is kept", path_.string(),
                   err);
        return false;
    }
    SyncDir(path_.parent_path());
    return true;
}

std::vector<PreferenceStore::Entry> PreferenceStore::All() const {
    std::vector<Entry> all;
    all.reserve(values_.size());
    for (const auto& [key, v] : values_) all.push_back(Entry{key, v.type, v.i, v.f, v.s});
    std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return all;
}

int PreferenceStore::AddWriteListener(WriteListener listener) {
    int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void PreferenceStore::RemoveWriteListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void PreferenceStore::Notify(const Entry& entry) {
    // Copy: a listener may add or remove listeners.
    auto listeners = listeners_;
    for (auto& [id, listener] : listeners) listener(entry);
}

void PreferenceStore::ReportFailure(std::string_view what, std::string_view key, int code,
                                    int systemErrno) {
    ++failedWrites_;
    ++failedInSession_;
    // Each kind once per session: a disk that fails every few writes must not flood the log.
    if (!failureKinds_.insert(code).second) return;
    newKindInStreak_ = true;
    std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    if (systemErrno) reason += std::string(", ") + std::strerror(systemErrno);
    if (key.empty())
        log::Error("store: could not {} {}: {} (code {})", what, path_.string(), reason, code);
    else
        log::Error("store: could not {} '{}' in {}: {} (code {}); the value in memory is unchanged",
                   what, key, path_.string(), reason, code);
}

void PreferenceStore::ReportSuccess() {
    if (failedWrites_ == 0) return;
    if (newKindInStreak_)
        log::Info("store: writes to {} work again ({} failed before)", path_.string(),
                  failedWrites_);
    failedWrites_ = 0;
    newKindInStreak_ = false;
}

const std::filesystem::path& PreferenceStore::path() const {
    return path_;
}

}  // namespace sky
