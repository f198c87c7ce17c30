#pragma once
// The player's saved progress: integer, float and text values by key, in one SQLite file.
// Reads come from an in-memory copy (some keys are read every frame); every write is committed
// before it returns. docs/store.md gives the guarantees and what happens to a damaged file.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sky {

class PreferenceStore {
public:
    struct OpenResult {
        bool ok;
        std::string message;  // what happened (fresh, moved aside, refused...)
    };
    static std::unique_ptr<PreferenceStore> InMemory();
    // Opens (creating directories and the file as needed) the SQLite store at `path`.
    static std::unique_ptr<PreferenceStore> Open(const std::filesystem::path& path,
                                                 OpenResult* result = nullptr);
    // The same through a registered SQLite VFS of that name (tests: power cuts, failing I/O).
    static std::unique_ptr<PreferenceStore> Open(const std::filesystem::path& path,
                                                 OpenResult* result, const std::string& vfs);
    // $SKYSHIFT_STORE if set, else $XDG_DATA_HOME/skyshift/prefs.db (default
    // ~/.local/share/skyshift/prefs.db)
    static std::filesystem::path DefaultPath();

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    bool HasKey(std::string_view key) const;
    enum class Type { Int, Float, Text };
    std::optional<Type> TypeOf(std::string_view key) const;

    // Each write is committed before it returns. Returns false when it failed (logged; memory
    // unchanged).
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view key);
    bool Save();  // forces everything to disk (full sync + WAL checkpoint)
    // The host's choice: Save() also refreshes the last-good backup.
    void SetBackupOnSave(bool on);
    // Writes `<path>.bak`, the last-good copy that Open restores from when the main file is
    // damaged. Open refreshes it after every open that passed the checks.
    bool Backup();

    // Every key with its value, sorted by key (console `prefs`, state digest).
    struct Entry {
        std::string key;
        Type type;
        int i;
        float f;
        std::string s;
    };
    std::vector<Entry> All() const;

    // Called after every committed write (the console turns these into events).
    using WriteListener = std::function<void(const Entry&)>;
    int AddWriteListener(WriteListener);
    void RemoveWriteListener(int);

    const std::filesystem::path& path() const;  // empty for in-memory
    ~PreferenceStore();

    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

private:
    struct Value {
        Type type = Type::Int;
        int i = 0;
        float f = 0.f;
        std::string s;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view k) const noexcept {
            return std::hash<std::string_view>{}(k);
        }
    };
    using Map = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

    PreferenceStore() = default;
    const Value* Find(std::string_view key) const;
    bool Write(std::string_view key, Value value);
    bool Persist(std::string_view key, const Value& value);
    void ReportFailure(std::string_view what, std::string_view key, int code, int systemErrno);
    void ReportSuccess();
    void Notify(const Entry& entry);
    bool Load(std::string* problem);
    bool Prepare(std::string* problem);

    Map values_;
    std::filesystem::path path_;
    std::string vfs_;  // empty: SQLite's default
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    int lockFd_ = -1;             // the lock file: one open at a time by this path
    int fileLockFd_ = -1;         // the store file itself: any name for it (closed after db_)
    std::set<int> failureKinds_;  // error codes already logged in this session
    int failedWrites_ = 0;        // since the last good write
    int failedInSession_ = 0;
    bool newKindInStreak_ = false;
    bool backupOnSave_ = false;
    std::vector<std::pair<int, WriteListener>> listeners_;
    int nextListener_ = 1;
};

}  // namespace sky
