#pragma once
// An SQLite file layer for tests that simulates the page cache of a machine whose power can be
// cut. It sits on SQLite's own "unix" layer (which keeps doing the locking and the shared-memory
// index) and holds every file's contents in memory; only a sync hands them to the disk. So the
// disk holds exactly what a real disk is promised to hold: what was synced.
//
// At a chosen operation the power is cut: each 512-byte stretch written since the last sync is
// kept, dropped or torn (the bytes it changed become garbage), at random, the way a disk may
// leave unsynced writes after a power loss. From then on every file operation fails, so the
// store that was open sees the machine as gone until it is closed; the test then opens the
// store again with SQLite's default layer, as a rebooted machine would.
//
// It can also fail every k-th operation (I/O errors, a full disk) without cutting anything.
// Renames and deletions done outside SQLite are taken as durable (the store syncs its
// directory after them).
#include <sqlite3.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace sky::testing {

class PowerCutVfs {
public:
    // What happens to unsynced writes at a cut.
    enum class Fate { DropAll, KeepAll, Random };
    // What a failing operation reports.
    enum class Failure { IoError, DiskFull };

    explicit PowerCutVfs(std::string name = "powercut");
    ~PowerCutVfs();
    PowerCutVfs(const PowerCutVfs&) = delete;
    PowerCutVfs& operator=(const PowerCutVfs&) = delete;

    const std::string& name() const { return name_; }

    // Operations that change a file (writes, truncations, syncs) counted so far.
    std::int64_t operations() const { return operations_; }
    // Cut the power right after the operation with this number (1 = the first) has been done.
    void CutAt(std::int64_t operation, std::uint32_t seed, Fate fate);
    void CutNow(std::uint32_t seed, Fate fate);
    bool isCut() const { return cut_; }
    // Fail every k-th read, write, truncation or sync (0 stops failing).
    void FailEvery(int k, Failure failure);
    int failuresInjected() const { return failures_; }
    // No cut: hand every unsynced write to the disk, as the kernel eventually does.
    void Settle();

    // Stretches of unsynced data at the cut, by what became of them.
    struct CutReport {
        int kept = 0, dropped = 0, torn = 0, resized = 0;
    };
    const CutReport& report() const { return report_; }

private:
    struct Node;
    struct File;
    friend struct File;

    static PowerCutVfs& Of(sqlite3_vfs* vfs);
    static int Open(sqlite3_vfs*, const char* name, sqlite3_file*, int flags, int* outFlags);
    static int Delete(sqlite3_vfs*, const char* name, int syncDir);
    static int Access(sqlite3_vfs*, const char* name, int flags, int* out);
    static int FullPathname(sqlite3_vfs*, const char* name, int n, char* out);
    static int Randomness(sqlite3_vfs*, int n, char* out);
    static int Sleep(sqlite3_vfs*, int micros);
    static int CurrentTime(sqlite3_vfs*, double* out);
    static int GetLastError(sqlite3_vfs*, int n, char* out);
    static int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out);

    // Counts a changing operation; true when the power was cut by it.
    bool CountChange();
    // The error to inject into this operation, or SQLITE_OK.
    int Injected(int ioerr);
    void Cut();
    std::shared_ptr<Node> NodeFor(int fd);

    std::string name_;
    sqlite3_vfs vfs_{};
    sqlite3_vfs* real_ = nullptr;
    std::map<std::pair<dev_t, ino_t>, std::shared_ptr<Node>> nodes_;
    std::int64_t operations_ = 0;
    std::int64_t cutAt_ = -1;
    std::uint32_t seed_ = 0;
    Fate fate_ = Fate::Random;
    bool cut_ = false;
    int failEvery_ = 0;
    Failure failure_ = Failure::IoError;
    std::int64_t counted_ = 0;
    int failures_ = 0;
    CutReport report_;
};

}  // namespace sky::testing
