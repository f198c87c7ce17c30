// The packed date-time of the timed unlock: parse, unpack and pack back without a crash, and a
// value that unpacks packs back to itself.
#include <string>

#include "FuzzSupport.h"
#include "garage/PackedDateTime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace skyshift::packed;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto fixedOffset = [](std::int64_t) { return std::int64_t{2} * kTicksPerHour; };
    if (auto v = Parse(text)) {
        if (Parse(Format(*v)) != v) __builtin_trap();
        if (auto t = Unpack(*v, fixedOffset)) {
            const std::int64_t again = Pack(*t, fixedOffset);
            auto t2 = Unpack(again, fixedOffset);
            if (!t2 || !(*t2 == *t)) __builtin_trap();
        }
    }
    return 0;
}
