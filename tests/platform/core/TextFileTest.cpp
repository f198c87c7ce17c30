// ReadTextFile: a whole file as it is, or one message naming the file and why it cannot be read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/core/TextFile.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("skyshift-textfile-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_ / "locked.json", fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }
    fs::path Write(const std::string& name, const std::string& bytes) {
        const auto p = dir_ / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    fs::path dir_;
};

TEST_F(TextFileTest, ReadsTheBytesAsTheyAre) {
    const std::string bytes("{\"a\":\r\n1}\0tail\n\n", 16);
    std::string text = "left over", err;
    ASSERT_TRUE(ReadTextFile(Write("scene.json", bytes), &text, &err)) << err;
    EXPECT_EQ(text, bytes);

    ASSERT_TRUE(ReadTextFile(Write("empty.json", ""), &text, &err)) << err;
    EXPECT_EQ(text, "");

    // Larger than one read, and exactly at the limit.
    const std::string big(200'000, 'x');
    ASSERT_TRUE(ReadTextFile(Write("big.json", big), &text, &err, big.size())) << err;
    EXPECT_EQ(text, big);
}

TEST_F(TextFileTest, EachFailureNamesTheFileAndTheReason) {
    Write("plain.json", "{}");
    fs::create_directories(dir_ / "folder.json");
    ASSERT_EQ(::mkfifo((dir_ / "pipe.json").c_str(), 0600), 0);
    Write("big.json", std::string(101, 'x'));
    struct Case {
        fs::path file;
        std::uintmax_t limit;
        std::string reason;
    };
    const Case cases[] = {
        {dir_ / "missing.json", kMaxTextFileBytes, "no such file"},
        {dir_ / "no-folder" / "x.json", kMaxTextFileBytes, "no such file"},
        {dir_ / "plain.json" / "x.json", kMaxTextFileBytes,
         "a part of its path is not a directory"},
        {dir_ / "folder.json", kMaxTextFileBytes, "it is a directory"},
        // Refused at once: a pipe with no writer must not stop the game waiting for one.
        {dir_ / "pipe.json", kMaxTextFileBytes, "it is not a regular file"},
        {dir_ / "big.json", 100, "it is larger than 100 bytes"},
    };
    for (const auto& c : cases) {
        std::string text = "left over", err;
        EXPECT_FALSE(ReadTextFile(c.file, &text, &err, c.limit)) << c.file;
        EXPECT_EQ(err.rfind(c.file.string() + ": cannot be read (" + c.reason, 0), 0u) << err;
        EXPECT_EQ(text, "") << c.file;
        EXPECT_FALSE(ReadTextFile(c.file, &text, nullptr, c.limit)) << "no error wanted";
    }
}

TEST_F(TextFileTest, AFileWithoutReadPermissionIsRefused) {
    const auto file = Write("locked.json", "{}");
    fs::permissions(file, fs::perms::none);
    const std::string expected = file.string() + ": cannot be read (permission denied)";
    // Root reads any file, so the read runs in a child that has given up root for nobody.
    const auto readAsNobody = [&] {
        if (::geteuid() == 0 && ::setuid(65534) != 0) std::_Exit(2);
        std::string text;
        std::string err;
        const bool read = ReadTextFile(file, &text, &err);
        std::fprintf(stderr, "%s\n", err.c_str());
        std::_Exit(!read && err == expected ? 0 : 1);
    };
    EXPECT_EXIT(readAsNobody(), ::testing::ExitedWithCode(0), "permission denied");
}

}  // namespace
}  // namespace sky
