// The power is cut at chosen moments while the game writes its store; after the "reboot" every
// write made before the last Save() must be there, the store must read as the state after some
// later prefix of the writes (only the most recent ones may be gone), and it must never be found
// damaged. The writes go through PowerCutVfs, which keeps unsynced data in memory and at the cut
// keeps, drops or tears it.
//
// SKYSHIFT_POWERCUT_CUTS sets the number of cut points (500 by default).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/PreferenceStore.h"
#include "platform/store/StoreTestSupport.h"
#include "reliability/PowerCutVfs.h"

namespace sky {
namespace {

using testing::PowerCutVfs;

constexpr int kWrites = 240;
constexpr int kSaveEvery = 25;    // the game's explicit saves
constexpr int kBackupEvery = 40;  // scene changes
constexpr int kRestartAt = 130;   // the game is quit and started again once

// Write n: an integer key, or every fifth a text key whose value sometimes spans pages.
std::string KeyOf(int n) {
    return n % 5 == 4 ? fmt::format("Text{}", n % 3) : fmt::format("Car{}", n % 30);
}
std::string TextOf(int n) {
    return std::to_string(n) + ":" +
           std::string(n % 3 == 0 ? 5000 : 40, static_cast<char>('a' + n % 26));
}
bool WriteNumber(PreferenceStore& s, int n) {
    return n % 5 == 4 ? s.SetString(KeyOf(n), TextOf(n)) : s.SetInt(KeyOf(n), n);
}
// The write number a key holds.
int NumberIn(const PreferenceStore::Entry& e) {
    return e.type == PreferenceStore::Type::Text ? std::stoi(e.s) : e.i;
}

struct Outcome {
    int acknowledged = 0;  // writes that returned true
    int saved = 0;         // writes covered by the last Save() that returned true
};

// The game's session: open, write, save now and then, back up at scene changes, quit and start
// again once. Stops at the first failure (the power is gone).
Outcome Play(const std::filesystem::path& path, const std::string& vfs) {
    Outcome o;
    auto store = PreferenceStore::Open(path, nullptr, vfs);
    for (int n = 0; store && n < kWrites; ++n) {
        if (n == kRestartAt) {
            store.reset();
            store = PreferenceStore::Open(path, nullptr, vfs);
            if (!store) break;
        }
        if (!WriteNumber(*store, n)) break;
        o.acknowledged = n + 1;
        if ((n + 1) % kSaveEvery == 0) {
            if (!store->Save()) break;
            o.saved = n + 1;
        }
        if ((n + 1) % kBackupEvery == 0 && !store->Backup()) break;
    }
    return o;
}

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

TEST(StorePowerCut, SavedWritesSurviveAndOnlyTheLatestMayBeLost) {
    log::SetConsoleOutput(false);
    // A run without a cut counts the operations there are to cut at.
    std::int64_t total = 0;
    {
        testing::TempDir dir;
        PowerCutVfs vfs;
        Outcome o = Play(dir / "prefs.db", vfs.name());
        ASSERT_EQ(o.acknowledged, kWrites);
        total = vfs.operations();
    }
    ASSERT_GT(total, 100);

    const int cuts = EnvInt("SKYSHIFT_POWERCUT_CUTS", 500);
    int lostUnsaved = 0, cutsDuringOpen = 0;
    PowerCutVfs::CutReport stretches;
    for (int c = 0; c < cuts; ++c) {
        // Spread over the whole session, every operation hit when there are fewer than cuts.
        const std::int64_t at = 1 + static_cast<std::int64_t>(c) * total / cuts;
        const auto fate = c % 10 == 0   ? PowerCutVfs::Fate::DropAll
                          : c % 10 == 1 ? PowerCutVfs::Fate::KeepAll
                                        : PowerCutVfs::Fate::Random;
        const auto seed = static_cast<std::uint32_t>(c + 1);
        SCOPED_TRACE(fmt::format("cut {} at operation {} of {}, seed {}", c, at, total, seed));
        testing::TempDir dir;
        const auto path = dir / "prefs.db";
        Outcome o;
        {
            PowerCutVfs vfs;
            vfs.CutAt(at, seed, fate);
            o = Play(path, vfs.name());
            ASSERT_TRUE(vfs.isCut());
            stretches.kept += vfs.report().kept;
            stretches.dropped += vfs.report().dropped;
            stretches.torn += vfs.report().torn;
        }
        if (o.acknowledged == 0) ++cutsDuringOpen;

        // The machine comes back: SQLite's own file layer from here on.
        PreferenceStore::OpenResult r{};
        auto store = PreferenceStore::Open(path, &r);
        ASSERT_NE(store, nullptr) << r.message;
        ASSERT_EQ(r.message.find("damaged"), std::string::npos) << r.message;
        ASSERT_TRUE(testing::FilesContaining(dir.path(), "damaged").empty());
        ASSERT_EQ(testing::IntegrityCheck(path), "ok");
        if (std::filesystem::exists(path.string() + ".bak")) {
            ASSERT_EQ(testing::IntegrityCheck(path.string() + ".bak"), "ok");
        }

        // Which prefix of the writes is on disk: the latest write number found says.
        const auto all = store->All();
        int prefix = 0;
        for (const auto& e : all) prefix = std::max(prefix, NumberIn(e) + 1);
        ASSERT_GE(prefix, o.saved) << "a saved write was lost";
        // The write the power cut interrupted may have landed.
        ASSERT_LE(prefix, o.acknowledged + 1);
        std::map<std::string, int> expected;
        for (int n = 0; n < prefix; ++n) expected[KeyOf(n)] = n;
        ASSERT_EQ(all.size(), expected.size()) << "not the state after " << prefix << " writes";
        for (const auto& e : all) {
            ASSERT_EQ(NumberIn(e), expected.at(e.key)) << e.key;
            if (e.type == PreferenceStore::Type::Text) {
                ASSERT_EQ(e.s, TextOf(NumberIn(e)));
            }
        }
        if (prefix < o.acknowledged) ++lostUnsaved;
    }
    log::SetConsoleOutput(true);
    std::cout << "[ powercut ] " << cuts << " cuts over " << total << " operations; "
              << cutsDuringOpen << " before the first write, " << lostUnsaved
              << " lost unsaved writes; unsynced stretches kept " << stretches.kept << ", dropped "
              << stretches.dropped << ", torn " << stretches.torn << "\n";
}

}  // namespace
}  // namespace sky
