// skyshift: `skyshift sim [options]` runs the game headless (docs/console.md); `skyshift`
// alone opens the window where the window front-end is built.
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <iostream>
#include <set>
#include <string>

#include "app/GameHost.h"
#include "app/GameGlue.h"
#include "platform/core/Paths.h"
#include "app/console/Console.h"
#include "app/console/Recorder.h"
#include "app/console/Script.h"
#include "bot/Bot.h"
#ifdef SKYSHIFT_WINDOW
#include "app/window/Window.h"
#endif

namespace {

int Usage(const char* why) {
    if (why) std::cerr << "skyshift: " << why << "\n";
    std::cerr << "usage: skyshift sim [--script FILE] [--events FILE] [--store PATH] [--seed N] [--fps N]\n"
                 "                    [--clock YYYY-MM-DDTHH:MM:SS] [--garage browse|custom] [--scene NAME]\n"
                 "                    [--autoplay] [--max-seconds S] [--record FILE] [--demo]\n";
    return 2;
}

// The `store` lines after a recording's `run` line: the keys its store began with. A replay
// without --store starts from them (with --store, the run line reports the clash).
bool ReadStoreLines(std::ifstream& in, int n, skyshift::HostOptions* host, std::string* error) {
    std::string text;
    std::set<std::string> listed;
    for (++n; std::getline(in, text); ++n) {
        std::string err;
        auto c = skyshift::console::ParseLine(text, n, &err);
        if (!c) {
            if (err.empty()) continue;
            return true;
        }
        if (c->name != "store") return true;
        if (host->store) continue;
        sky::PreferenceStore::Entry e{c->args[0], sky::PreferenceStore::Type::Int, 0, 0.f, {}};
        if (c->args[1] == "int") {
            long long v = 0;
            skyshift::console::ParseInt(c->args[2], &v);
            e.i = static_cast<int>(v);
        } else if (c->args[1] == "float") {
            double v = 0;
            skyshift::console::ParseNumber(c->args[2], &v);
            e.type = sky::PreferenceStore::Type::Float;
            e.f = static_cast<float>(v);
        } else {
            e.type = sky::PreferenceStore::Type::Text;
            e.s = c->args[2];
        }
        if (!listed.insert(e.key).second)
            return *error = "line " + std::to_string(n) + ": the store key " + e.key + " is listed twice", false;
        host->preload.push_back(std::move(e));
    }
    return true;
}

// A recording's `run` line sets up the run it replays (seed, clock, garage, frame rate, the store
// it began with) where the command line leaves them open. False with a reason when the line is
// not sound.
bool ApplyRunLine(const std::string& file, skyshift::HostOptions* host, bool seedGiven, double* fps, bool fpsGiven,
                  std::string* error) {
    std::ifstream in(file);
    std::string text;
    for (int n = 1; std::getline(in, text); ++n) {
        std::string err;
        auto c = skyshift::console::ParseLine(text, n, &err);
        if (!c) {
            if (err.empty()) continue;  // comments and blank lines before it
            return true;                // the console reports the bad line itself
        }
        if (c->name != "run") return true;
        for (const auto& kv : c->args) {
            const auto eq = kv.find('=');
            const std::string key = kv.substr(0, eq), v = kv.substr(eq + 1);
            long long num = 0;
            if (key == "seed" && !seedGiven) {
                if (!skyshift::console::ParseInt(v, &num) || num < 0) return *error = "run: bad seed " + v, false;
                host->seed = static_cast<std::uint64_t>(num);
            } else if (key == "clock" && !host->clock) {
                int y, mo, d, h, mi, sec;
                if (!skyshift::console::ParseDateTime(v, &y, &mo, &d, &h, &mi, &sec))
                    return *error = "run: bad clock " + v, false;
                host->clock = v;
            } else if (key == "garage" && host->garage.empty()) {
                if (v != "browse" && v != "custom") return *error = "run: bad garage " + v, false;
                host->garage = v;
            } else if (key == "scene" && host->startScene.empty()) {
                host->startScene = v;
            } else if (key == "fps" && !fpsGiven) {
                double f = 0;
                if (!skyshift::console::ParseNumber(v, &f) || f < 1 || f > 1000) return *error = "run: bad fps " + v, false;
                *fps = f;
            }
        }
        return ReadStoreLines(in, n, host, error);
    }
    return true;
}

int Sim(int argc, char** argv) {
    skyshift::HostOptions host;
    std::string script, events, record;
    bool fpsGiven = false, seedGiven = false;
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
            seedGiven = true;
        } else if (a == "--fps") {
            if (!value(&v) || !skyshift::console::ParseNumber(v, &fps) || fps < 1 || fps > 1000)
                return Usage("--fps needs a number from 1 to 1000");
            fpsGiven = true;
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
        } else if (a == "--record") {
            if (!value(&record)) return Usage("--record needs a file");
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
    if (autoplay && (demo || !script.empty())) return Usage("--autoplay plays by itself: no --script or --demo with it");
    if (!script.empty()) {
        std::string err;
        if (!ApplyRunLine(script, &host, seedGiven, &fps, fpsGiven, &err)) return Usage(err.c_str());
    }
    if (!record.empty() && !host.clock) host.clock = skyshift::GameHost::LocalNow();
    std::ofstream eventFile;
    if (!events.empty()) {
        if (sky::paths::PreparePrivateFile(events)) eventFile.open(events);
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
    if (maxSeconds >= 0) console.SetTimeLimit(maxSeconds);
    skyshift::console::Recorder recorder;
    if (!record.empty()) {
        if (!recorder.Open(record, &err)) {
            std::cerr << "skyshift: " << err << "\n";
            return 2;
        }
        recorder.Attach(console, game.startStore());
    }
    // The recording ends with the state digest, and so does the run it records.
    auto finish = [&](int status) {
        if (!record.empty()) {
            recorder.Finish();
            console.Run(skyshift::console::Command{"state", {}, 0});
        }
        return status;
    };
    if (autoplay) {
        skyshift::bot::Bot bot(console, game);
        return finish(bot.Play());
    }
    if (demo) {
        std::istringstream in(skyshift::DemoScript());
        return finish(console.RunStream(in, true));
    }
    if (!script.empty()) {
        std::ifstream in(script);
        if (!in) {
            std::cerr << "skyshift: cannot read " << script << "\n";
            return 2;
        }
        return finish(console.RunStream(in, true));
    }
    return finish(console.RunStream(std::cin, false));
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
