// The preference store against the designs it replaces.
//
// Writes: our store (one SQLite row in WAL mode, synchronous NORMAL) against the common
// key-value file design: every write serialises all keys to a temporary file, fsyncs it and
// renames it over the old one (PlayerPrefs-style files, Android's SharedPreferences.commit()).
// Both hold 200 keys. Goal: ours at most 0.1x the whole-file store.
// Reads: our cached GetInt against a plain std::unordered_map<std::string, int> lookup.
// Goal: at most 2x the map.
//
// Files go to $SKYSHIFT_BENCH_DIR, else a fresh directory under the system temp directory; run
// it on the disk the game saves to, since fsync costs are the disk's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/PreferenceStore.h"

namespace {

namespace fs = std::filesystem;
constexpr int kKeys = 200;

// Made on first use, removed with its files at exit.
struct ScratchDir {
    fs::path path;
    ScratchDir() {
        const char* env = std::getenv("SKYSHIFT_BENCH_DIR");
        fs::path base = env && *env ? fs::path(env) : fs::temp_directory_path();
        std::string tmpl = (base / "skyshift-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path = tmpl;
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const fs::path& BenchDir() {
    static ScratchDir dir;
    return dir.path;
}

// Keys shaped like the game's: a prefix and a car or level number.
std::vector<std::string> Keys() {
    static const char* prefixes[] = {"CarColor",     "Tyre",         "TyreColor", "CurrentSticker",
                                     "StickerColor", "_VehicleType", "Vehicle",   "Level"};
    std::vector<std::string> keys;
    for (int i = 0; keys.size() < kKeys; ++i)
        keys.push_back(prefixes[i % 8] + std::to_string(i / 8 + 1));
    return keys;
}

// The baseline: the whole map rewritten, synced and renamed into place on every write.
class WholeFileStore {
public:
    explicit WholeFileStore(fs::path path)
        : path_(std::move(path)), tmp_(path_.string() + ".tmp") {}
    void SetInt(const std::string& key, int value) {
        values_[key] = value;
        std::string text;
        for (const auto& [k, v] : values_) text += k + '=' + std::to_string(v) + '\n';
        int fd = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
            ::fsync(fd) != 0)
            throw std::runtime_error("whole-file write failed");
        ::close(fd);
        if (::rename(tmp_.c_str(), path_.c_str()) != 0) throw std::runtime_error("rename failed");
    }

private:
    fs::path path_, tmp_;
    std::map<std::string, int> values_;
};

void BM_WholeFileStoreWrite(benchmark::State& state) {
    auto keys = Keys();
    WholeFileStore store(BenchDir() / "whole.txt");
    for (const auto& k : keys) store.SetInt(k, 1);
    int n = 0;
    for (auto _ : state) {
        store.SetInt(keys[static_cast<std::size_t>(n % kKeys)], n);
        ++n;
    }
}
BENCHMARK(BM_WholeFileStoreWrite)->Unit(benchmark::kMicrosecond);

void BM_PreferenceStoreWrite(benchmark::State& state) {
    sky::log::SetConsoleOutput(false);
    auto keys = Keys();
    fs::path path = BenchDir() / "prefs.db";
    fs::remove(path);
    auto store = sky::PreferenceStore::Open(path);
    for (const auto& k : keys) store->SetInt(k, 1);
    int n = 0;
    for (auto _ : state) {
        if (!store->SetInt(keys[static_cast<std::size_t>(n % kKeys)], n))
            state.SkipWithError("write failed");
        ++n;
    }
}
BENCHMARK(BM_PreferenceStoreWrite)->Unit(benchmark::kMicrosecond);

// What an explicit Save() costs after a write (the vehicle price write asks for one).
void BM_PreferenceStoreWriteAndSave(benchmark::State& state) {
    sky::log::SetConsoleOutput(false);
    auto keys = Keys();
    fs::path path = BenchDir() / "prefs-save.db";
    fs::remove(path);
    auto store = sky::PreferenceStore::Open(path);
    for (const auto& k : keys) store->SetInt(k, 1);
    int n = 0;
    for (auto _ : state) {
        store->SetInt(keys[static_cast<std::size_t>(n % kKeys)], n);
        store->Save();
        ++n;
    }
}
BENCHMARK(BM_PreferenceStoreWriteAndSave)->Unit(benchmark::kMicrosecond);

void BM_HashMapRead(benchmark::State& state) {
    auto keys = Keys();
    std::unordered_map<std::string, int> map;
    for (int i = 0; i < kKeys; ++i) map[keys[static_cast<std::size_t>(i)]] = i;
    std::size_t n = 0;
    for (auto _ : state) {
        auto it = map.find(keys[n++ % kKeys]);
        benchmark::DoNotOptimize(it == map.end() ? 0 : it->second);
    }
}
BENCHMARK(BM_HashMapRead);

void BM_PreferenceStoreRead(benchmark::State& state) {
    sky::log::SetConsoleOutput(false);
    auto keys = Keys();
    fs::path path = BenchDir() / "prefs-read.db";
    fs::remove(path);
    auto store = sky::PreferenceStore::Open(path);
    for (int i = 0; i < kKeys; ++i) store->SetInt(keys[static_cast<std::size_t>(i)], i);
    std::size_t n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(store->GetInt(keys[n++ % kKeys]));
}
BENCHMARK(BM_PreferenceStoreRead);

}  // namespace

BENCHMARK_MAIN();
