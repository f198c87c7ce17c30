// The console on a live game: each input is a script, run line by line on a fresh game (the real
// scenes and assets, a store in memory, a fixed clock) for at most a few simulated seconds, the
// way `skyshift sim` runs what a player types. Whatever the bytes, the game must not crash, and
// every event it writes must be one line of valid UTF-8 JSON.
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "app/GameGlue.h"
#include "app/GameHost.h"
#include "app/console/Console.h"
#include "platform/core/Utf8.h"

namespace {
// Simulated seconds each input may run: enough to load a mission and play into it.
constexpr double kSecondsPerInput = 1;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    skyshift::fuzz::Quiet();
    skyshift::HostOptions options;
    options.clock = "2026-06-01T12:00:00";
    options.userSettings = (skyshift::fuzz::Scratch() / "no-settings.json").string();
    skyshift::GameHost host;
    std::string err;
    skyshift::fuzz::Require(host.Init(options, &err), "the game did not start: " + err);
    std::ostringstream events;
    {
        skyshift::console::Console console(host, events, 60);
        skyshift::AttachGame(console, host);
        console.SetTimeLimit(kSecondsPerInput);
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        console.RunStream(in, false);
    }
    std::istringstream out(events.str());
    std::string line;
    while (std::getline(out, line))
        skyshift::fuzz::Require(sky::IsUtf8(line) && nlohmann::json::accept(line),
                                "an event is not UTF-8 JSON: " + line);
    return 0;
}
