// The console's script parser: every line parses or is refused with a reason.
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "app/console/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        std::string err;
        auto c = skyshift::console::ParseLine(line, ++n, &err);
        if (!c && err.empty()) {
            // Only blank lines and comments may give neither a command nor a reason.
            for (char ch : line.substr(0, line.find('#')))
                if (ch != ' ' && ch != '\t' && ch != '\r' && ch != '\f' && ch != '\v' && ch != '\n')
                    __builtin_trap();
        }
    }
    return 0;
}
