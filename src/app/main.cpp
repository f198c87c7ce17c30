// skyshift: `skyshift sim [options]` runs the game headless (docs/console.md); `skyshift`
// alone opens the window where the window front-end is built.
#include <cstring>
#include <fstream>
#include <sstream>
#include <iostream>
#include <string>

#include "app/GameHost.h"
#include "app/GameGlue.h"
#include "app/console/Console.h"
#include "app/console/Script.h"
#ifdef SKYSHIFT_WINDOW
#include "app/window/Window.h"
#endif

namespace {

int Usage(const char* why) {
    if (why) std::cerr << "skyshift: " << why << "\n";
    std::cerr << "usage: skyshift sim [--script FILE] [--events FILE] [--store PATH] [--seed N] [--fps N]\n"
                 "                    [--clock YYYY-MM-DDTHH:MM:SS] [--garage browse|custom] [--scene NAME]\n"
                 "                    [--autoplay] [--max-seconds S] [--demo]\n";
    return 2;
}

int Sim(int argc, char** argv) {
    skyshift::HostOptions host;
    std::string script, events;
    double fps = 60, maxSeconds = -1;
    bool demo = false, autoplay = false;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--script") {
            if (!value(&script)) return Usage("--script needs a file");
        } else if (a == "--events") {
            if (!value(&events)) return Usage("--events needs a file");
        } else if (a == "--store") {
            if (!value(&v)) return Usage("--store needs a path");
            host.store = v;
        } else if (a == "--seed") {
            long long n = 0;
            if (!value(&v) || !skyshift::console::ParseInt(v, &n) || n < 0) return Usage("--seed needs a number");
            host.seed = static_cast<std::uint64_t>(n);
        } else if (a == "--fps") {
            if (!value(&v) || !skyshift::console::ParseNumber(v, &fps) || fps < 1 || fps > 1000)
                return Usage("--fps needs a number from 1 to 1000");
        } else if (a == "--clock") {
            if (!value(&v)) return Usage("--clock needs YYYY-MM-DDTHH:MM:SS");
            int y, mo, d, h, mi, s;
            if (!skyshift::console::ParseDateTime(v, &y, &mo, &d, &h, &mi, &s)) return Usage("--clock needs YYYY-MM-DDTHH:MM:SS");
            host.clock = v;
        } else if (a == "--garage") {
            if (!value(&v) || (v != "browse" && v != "custom")) return Usage("--garage is browse or custom");
            host.garage = v;
        } else if (a == "--scene") {
            if (!value(&host.startScene)) return Usage("--scene needs a name");
        } else if (a == "--max-seconds") {
            if (!value(&v) || !skyshift::console::ParseNumber(v, &maxSeconds) || maxSeconds < 0)
                return Usage("--max-seconds needs a number");
        } else if (a == "--autoplay") {
            autoplay = true;
        } else if (a == "--demo") {
            demo = true;
        } else if (a == "--assets") {
            if (!value(&v)) return Usage("--assets needs a folder");
            host.assets = v;
        } else {
            return Usage(("unknown option " + a).c_str());
        }
    }
    std::ofstream eventFile;
    if (!events.empty()) {
        eventFile.open(events);
        if (!eventFile) {
            std::cerr << "skyshift: cannot write " << events << "\n";
            return 2;
        }
    }
    std::ostream& out = events.empty() ? std::cout : eventFile;

    skyshift::GameHost game;
    std::string err;
    if (!game.Init(host, &err)) {
        std::cerr << "skyshift: " << err << "\n";
        return 1;
    }
    skyshift::console::Console console(game, out, fps);
    skyshift::AttachGame(console, game);
    (void)autoplay;
    (void)maxSeconds;
    if (demo) {
        std::istringstream in(skyshift::DemoScript());
        return console.RunStream(in, true);
    }
    if (!script.empty()) {
        std::ifstream in(script);
        if (!in) {
            std::cerr << "skyshift: cannot read " << script << "\n";
            return 2;
        }
        return console.RunStream(in, true);
    }
    return console.RunStream(std::cin, false);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "sim") == 0) return Sim(argc - 2, argv + 2);
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) return Usage(nullptr);
#ifdef SKYSHIFT_WINDOW
    if (skyshift::window::DisplayAvailable()) return skyshift::window::Run(argc - 1, argv + 1);
    std::cerr << "skyshift: no display; running the headless demo (skyshift sim --demo)\n";
#else
    std::cerr << "skyshift: this build has no window; running the headless demo (skyshift sim --demo)\n";
#endif
    char demo[] = "--demo";
    char* args[] = {demo};
    return Sim(1, args);
}
