// Failing I/O and a disk that fills up during play: the game goes on, what was written before is
// still there after a restart, each kind of failure is logged once, and no store is wiped.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/PreferenceStore.h"
#include "platform/store/StoreTestSupport.h"
#include "reliability/PowerCutVfs.h"

namespace sky {
namespace {

using testing::PowerCutVfs;

// Every "could not" line of the store names its SQLite code; no code may come twice.
void ExpectEachFailureKindLoggedOnce(const log::Capture& capture) {
    std::multiset<std::string> codes;
    const std::regex code(R"(store: could not .*\(code (\d+)\))");
    for (const auto& line : capture.lines()) {
        std::smatch m;
        if (std::regex_search(line, m, code)) codes.insert(m[1]);
    }
    for (const auto& c : codes) EXPECT_EQ(codes.count(c), 1u) << "code " << c << " logged again";
}

// The game's writes: integer and text keys, each holding the number of the write.
std::string KeyOf(int n) {
    return n % 4 == 3 ? fmt::format("Text{}", n % 5) : fmt::format("Car{}", n % 40);
}
bool WriteNumber(PreferenceStore& s, int n, std::size_t textBytes = 60) {
    return n % 4 == 3 ? s.SetString(KeyOf(n), std::to_string(n) + ":" + std::string(textBytes, 'x'))
                      : s.SetInt(KeyOf(n), n);
}
int NumberIn(const PreferenceStore& s, const std::string& key) {
    if (!s.HasKey(key)) return -1;
    return key.rfind("Text", 0) == 0 ? std::stoi(s.GetString(key)) : s.GetInt(key);
}

struct FailCase {
    int every;
    PowerCutVfs::Failure failure;
};

class StoreIoFailure : public ::testing::TestWithParam<FailCase> {};

TEST_P(StoreIoFailure, TheGameGoesOnAndEveryAcknowledgedWriteSurvivesARestart) {
    log::SetConsoleOutput(false);
    testing::TempDir dir;
    const auto path = dir / "prefs.db";
    std::map<std::string, int> expected;  // key -> last write that returned true
    int failed = 0, succeededAfterAFailure = 0;
    log::Capture capture;
    {
        PowerCutVfs vfs;
        auto store = PreferenceStore::Open(path, nullptr, vfs.name());
        ASSERT_NE(store, nullptr);
        for (int n = 0; n < 40; ++n) ASSERT_TRUE(WriteNumber(*store, n));
        for (int n = 0; n < 40; ++n) expected[KeyOf(n)] = n;
        ASSERT_TRUE(store->Save());

        vfs.FailEvery(GetParam().every, GetParam().failure);
        for (int n = 40; n < 400; ++n) {
            const std::string key = KeyOf(n);
            if (WriteNumber(*store, n)) {
                expected[key] = n;
                if (failed) ++succeededAfterAFailure;
            } else {
                ++failed;
            }
            // A failed write leaves the value the game reads as it was.
            ASSERT_EQ(NumberIn(*store, key), expected[key]) << key;
            if (n % 25 == 0) store->Save();
            if (n % 60 == 0) store->Backup();
        }
        EXPECT_GT(vfs.failuresInjected(), 0);
        vfs.FailEvery(0, GetParam().failure);
        store.reset();  // quits normally...
        vfs.Settle();   // ...and the kernel writes what it holds
    }
    EXPECT_GT(failed, 0);
    EXPECT_GT(succeededAfterAFailure, 0) << "the store never recovered";
    ExpectEachFailureKindLoggedOnce(capture);

    PreferenceStore::OpenResult r{};
    auto again = PreferenceStore::Open(path, &r);
    ASSERT_NE(again, nullptr) << r.message;
    EXPECT_EQ(r.message.find("damaged"), std::string::npos) << r.message;
    EXPECT_EQ(testing::IntegrityCheck(path), "ok");
    EXPECT_EQ(again->All().size(), expected.size());
    for (const auto& [key, n] : expected) EXPECT_EQ(NumberIn(*again, key), n) << key;
}

INSTANTIATE_TEST_SUITE_P(Store, StoreIoFailure,
                         ::testing::Values(FailCase{5, PowerCutVfs::Failure::IoError},
                                           FailCase{7, PowerCutVfs::Failure::IoError},
                                           FailCase{31, PowerCutVfs::Failure::IoError},
                                           FailCase{4, PowerCutVfs::Failure::DiskFull},
                                           FailCase{17, PowerCutVfs::Failure::DiskFull}),
                         [](const auto& info) {
                             return fmt::format("{}Every{}",
                                                info.param.failure == PowerCutVfs::Failure::IoError
                                                    ? "IoError"
                                                    : "Full",
                                                info.param.every);
                         });

// A real small file system that fills up. Needs the right to mount (root on Linux); skipped
// elsewhere.
class TinyFileSystem {
public:
    explicit TinyFileSystem(const std::filesystem::path& at, const char* size) : at_(at) {
        const std::string options = std::string("size=") + size + ",mode=0700";
        mounted_ =
            ::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        if (!mounted_) why_ = std::strerror(errno);
    }
    ~TinyFileSystem() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    TinyFileSystem(const TinyFileSystem&) = delete;
    TinyFileSystem& operator=(const TinyFileSystem&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }

    // Fills what space is left with one file.
    void Fill(const std::filesystem::path& file) const {
        std::ofstream out(file, std::ios::binary);
        const std::string block(4096, 'f');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }

private:
    std::filesystem::path at_;
    bool mounted_ = false;
    std::string why_;
};

TEST(StoreFullDisk, FillingUpDuringPlayLosesNothingWrittenBefore) {
    log::SetConsoleOutput(false);
    testing::TempDir dir;
    TinyFileSystem fs(dir.path(), "1m");
    if (!fs.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (" << fs.why() << ")";
    const auto path = dir / "prefs.db";
    const auto filler = dir / "downloads.bin";
    std::map<std::string, int> expected;
    log::Capture capture;
    int failed = 0;
    {
        auto store = PreferenceStore::Open(path);
        ASSERT_NE(store, nullptr);
        for (int n = 0; n < 60; ++n) ASSERT_TRUE(WriteNumber(*store, n));
        for (int n = 0; n < 60; ++n) expected[KeyOf(n)] = n;
        ASSERT_TRUE(store->Save());
        ASSERT_TRUE(store->Backup());

        fs.Fill(filler);  // something else takes the disk
        for (int n = 60; n < 600; ++n) {
            const std::string key = KeyOf(n);
            if (WriteNumber(*store, n, 3000))
                expected[key] = n;
            else
                ++failed;
            ASSERT_EQ(NumberIn(*store, key), expected[key]) << key;
            if (n % 50 == 0) store->Save();
        }
    }
    EXPECT_GT(failed, 0) << "the disk never filled up";
    ExpectEachFailureKindLoggedOnce(capture);

    // Started again on the still full disk: opened or refused, but nothing moved or wiped.
    {
        PreferenceStore::OpenResult r{};
        auto store = PreferenceStore::Open(path, &r);
        EXPECT_EQ(r.message.find("damaged"), std::string::npos) << r.message;
        EXPECT_TRUE(std::filesystem::exists(path.string() + ".bak"));
        if (store) {
            for (const auto& [key, n] : expected) EXPECT_EQ(NumberIn(*store, key), n) << key;
        }
    }
    // Space comes back: everything written before is there and writes work again.
    std::filesystem::remove(filler);
    PreferenceStore::OpenResult r{};
    auto store = PreferenceStore::Open(path, &r);
    ASSERT_NE(store, nullptr) << r.message;
    EXPECT_EQ(r.message.find("damaged"), std::string::npos) << r.message;
    EXPECT_EQ(testing::IntegrityCheck(path), "ok");
    for (const auto& [key, n] : expected) EXPECT_EQ(NumberIn(*store, key), n) << key;
    EXPECT_TRUE(store->SetInt("Coins", 5));
    EXPECT_TRUE(testing::FilesContaining(dir.path(), "damaged").empty());
}

}  // namespace
}  // namespace sky
