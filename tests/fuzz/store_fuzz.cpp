// The store's open path: any bytes as the store file open (moved aside or restored) or are
// refused with a message; never a crash, and the player's bytes are never lost: a file moved
// aside keeps them exactly, and a file the store says it left untouched is as it was found.
//
// Each input is a fresh store folder in memory (MemoryScratch): the store runs its usual open on
// real files with SQLite's default file layer, but syncs cost nothing, so the target runs several
// times faster than on a disk.
#include <fstream>

#include "FuzzSupport.h"
#include "platform/core/TextFile.h"
#include "platform/store/PreferenceStore.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& file) {
    std::string bytes, err;
    skyshift::fuzz::Require(sky::ReadTextFile(file, &bytes, &err), err);
    return bytes;
}

bool StartsWith(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using skyshift::fuzz::Require;
    skyshift::fuzz::Quiet();
    const auto dir = skyshift::fuzz::MemoryScratch() / "store";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const auto file = dir / "prefs.db";
    const std::string input(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(file, std::ios::binary);
        out << input;
    }
    sky::PreferenceStore::OpenResult res{};
    auto s = sky::PreferenceStore::Open(file, &res);
    Require(res.ok == (s != nullptr),
            "the result disagrees with the store returned: " + res.message);
    Require(!res.message.empty(), "an open without a message");
    if (s) {
        (void)s->GetInt("Coins");
        s->SetInt("Coins", 1);
    }

    // The message quotes SQLite's errors, which may quote the file: only its fixed parts count.
    const std::string name = file.string();
    const std::string& said = res.message;
    const bool untouched = !res.ok && said.ends_with("; refused, the file is left untouched") &&
                           (StartsWith(said, "cannot open " + name + " (") ||
                            StartsWith(said, "cannot read " + name + " (") ||
                            StartsWith(said, name + " was written by a newer version"));
    if (untouched) Require(Contents(file) == input, "a refused file was changed: " + said);
    if (StartsWith(said, name + " was damaged (")) {
        bool kept = false;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string aside = e.path().filename().string();
            if (StartsWith(aside, "prefs.db.damaged-") && !aside.ends_with("-wal"))
                kept = kept || Contents(e.path()) == input;
        }
        Require(kept, "a damaged file was not kept byte for byte: " + said);
    }
    return 0;
}
