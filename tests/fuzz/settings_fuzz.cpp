// The settings file: damaged content is reported and ignored.
#include <fstream>

#include "FuzzSupport.h"
#include "platform/core/Runtime.h"
#include "platform/services/Services.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    skyshift::fuzz::Quiet();
    const auto file = skyshift::fuzz::Scratch() / "settings.json";
    {
        // The inner scope closes the stream, so the bytes have left its buffer before Load opens
        // the file; truncation drops whatever an earlier input left under the same name.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    sky::Runtime rt;
    auto& s = sky::Settings::Of(rt);
    s.Load("", file.string());
    (void)s.Text("garage", "browse");
    (void)s.Number("volume", 1);
    return 0;
}
