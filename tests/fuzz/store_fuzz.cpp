// The store's open path: any bytes as the store file open (moved aside or restored) or are
// refused with a message; never a crash.
#include <fstream>

#include "FuzzSupport.h"
#include "platform/store/PreferenceStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    skyshift::fuzz::Quiet();
    const auto dir = skyshift::fuzz::Scratch() / "store";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    const auto file = dir / "prefs.db";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    sky::PreferenceStore::OpenResult res{};
    if (auto s = sky::PreferenceStore::Open(file, &res)) {
        (void)s->GetInt("Coins");
        s->SetInt("Coins", 1);
    }
    return 0;
}
