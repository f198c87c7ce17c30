// skyshift: `skyshift sim [options]` runs the game headless (docs/console.md); `skyshift`
// alone opens the window (docs/controls.md). app/CommandLine.h parses both.
#include <ctime>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "app/CommandLine.h"
#include "app/GameGlue.h"
#include "app/GameHost.h"
#include "app/console/Console.h"
#include "app/console/Recorder.h"
#include "app/console/Script.h"
#include "bot/Bot.h"
#include "platform/core/Paths.h"
#include "progress/Keys.h"
#ifdef SKYSHIFT_WINDOW
#include "app/window/Window.h"
#endif

namespace {

// The `store` lines after a recording's `run` line: the keys its store began with. A replay
// without --store starts from them (with --store, the run line reports the clash).
bool ReadStoreLines(std::ifstream& in, int n, skyshift::HostOptions* host, std::string* error) {
    std::string text;
    std::set<std::string> listed;
    // `n` comes in as the number of the `run` line, and the stream stands just after it, so the
    // count moves on before the first read.
    for (++n; std::getline(in, text); ++n) {
        std::string err;
        auto c = skyshift::console::ParseLine(text, n, &err);
        if (!c) {
            if (err.empty()) continue;
            // A bad line ends the list without an error here; the console meets it again when it
            // runs the script.
            return true;
        }
        // The first command other than `store` closes the list, so later `store` lines are not
        // gathered.
        if (c->name != "store") return true;
        // With a store given on the command line, the listed keys are passed over and nothing is
        // preloaded.
        if (host->store) continue;
        // Starts as an Int entry holding 0; the branches below change the type where needed and
        // fill only the field that goes with it.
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
        // insert reports false for a key already in the set, so a repeated key stops the run
        // instead of one value silently replacing the other. The comma expression sets the error,
        // then returns false.
        if (!listed.insert(e.key).second)
            return *error = "line " + std::to_string(n) + ": the store key " + e.key +
                            " is listed twice",
                   false;
        host->preload.push_back(std::move(e));
    }
    return true;
}

// A recording's `run` line sets up the run it replays (seed, clock, garage, frame rate, the store
// it began with) where the command line leaves them open. False with a reason when the line is
// not sound.
bool ApplyRunLine(const std::string& file, skyshift::HostOptions* host, bool seedGiven, double* fps,
                  bool fpsGiven, std::string* error) {
    // A file that cannot be opened yields no lines and so returns true; Sim reports it when it
    // opens the script to run it.
    std::ifstream in(file);
    std::string text;
    for (int n = 1; std::getline(in, text); ++n) {
        std::string err;
        auto c = skyshift::console::ParseLine(text, n, &err);
        if (!c) {
            if (err.empty()) continue;  // comments and blank lines before it
            return true;                // the console reports the bad line itself
        }
        // Only the first command can be the `run` line. If it is something else, the options stay
        // as they are.
        if (c->name != "run") return true;
        for (const auto& kv : c->args) {
            const auto eq = kv.find('=');
            // "seed=42" splits into seed and 42. Without '=', npos + 1 wraps to 0 and the whole
            // word is both key and value, so a bare `seed` fails as a bad seed.
            const std::string key = kv.substr(0, eq), v = kv.substr(eq + 1);
            long long num = 0;
            // Each branch also tests that the command line left the option open. A key that is
            // already settled, or not known here, falls through unchecked.
            if (key == "seed" && !seedGiven) {
                // Negative seeds are refused because the cast below would wrap them to huge
                // unsigned values.
                if (!skyshift::console::ParseInt(v, &num) || num < 0)
                    return *error = "run: bad seed " + v, false;
                host->seed = static_cast<std::uint64_t>(num);
            } else if (key == "clock" && !host->clock) {
                int y, mo, d, h, mi, sec;
                // The parsed fields are discarded: this only checks the form, and the host
                // receives the text itself.
                if (!skyshift::console::ParseDateTime(v, &y, &mo, &d, &h, &mi, &sec))
                    return *error = "run: bad clock " + v, false;
                host->clock = v;
            } else if (key == "garage" && host->garage.empty()) {
                if (v != "browse" && v != "custom") return *error = "run: bad garage " + v, false;
                host->garage = v;
            } else if (key == "scene" && host->startScene.empty()) {
                host->startScene = v;
            } else if (key == "consent" && !host->consent) {
                if (v != "allow" && v != "decline") return *error = "run: bad consent " + v, false;
                host->consent = v == "allow" ? skyshift::keys::consent::Allowed
                                             : skyshift::keys::consent::Declined;
            } else if (key == "fps" && !fpsGiven) {
                double f = 0;
                if (!skyshift::console::ParseNumber(v, &f) || f < 1 || f > 1000)
                    return *error = "run: bad fps " + v, false;
                *fps = f;
            }
        }
        // Hands over the same open stream, so reading continues on the line after `run`.
        return ReadStoreLines(in, n, host, error);
    }
    return true;
}

int Sim(skyshift::cli::SimOptions o) {
    // References into `o`: what ApplyRunLine fills in from the script is what Init and the console
    // use below.
    skyshift::HostOptions& host = o.host;
    const std::string &script = o.script, &events = o.events, &record = o.record;
    double& fps = o.fps;
    if (!script.empty()) {
        std::string err;
        if (!ApplyRunLine(script, &host, o.seedGiven, &fps, o.fpsGiven, &err)) {
            std::cerr << "skyshift: " << script << ": " << err << "\n";
            return 2;
        }
    }
    // Comes after ApplyRunLine, so a replayed script's own clock wins over the current time.
    // Setting it before Init gives the recorded run a definite start clock.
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
    // The console is built on `game` and `out`, so both are declared before it and outlive it.
    skyshift::console::Console console(game, out, fps);
    skyshift::AttachGame(console, game);
    // A negative maxSeconds means no limit; 0 is a real limit.
    if (o.maxSeconds >= 0) console.SetTimeLimit(o.maxSeconds);
    skyshift::console::Recorder recorder;
    if (!record.empty()) {
        if (!recorder.Open(record, &err)) {
            std::cerr << "skyshift: " << err << "\n";
            return 2;
        }
        // Attached before any command runs, so the recording misses none. The store passed is the
        // one from the start of the run, not its current state.
        recorder.Attach(console, game.startStore());
    }
    // The recording ends with the state digest, and so does the run it records.
    auto finish = [&](int status) {
        // The argument of finish is evaluated before this body, so the play or script has ended by
        // the time the recording is closed. The run's status is returned unchanged, whatever the
        // `state` command gives.
        if (!record.empty()) {
            recorder.Finish();
            console.Run(skyshift::console::Command{"state", {}, 0});
        }
        return status;
    };
    // The sources are tried in order: bot, demo, script, then standard input. A script given along
    // with the bot or demo still supplies its `run` line settings above.
    if (o.autoplay) {
        skyshift::bot::Bot bot(console, game);
        return finish(bot.Play());
    }
    if (o.demo) {
        std::istringstream in(skyshift::DemoScript());
        return finish(console.RunStream(in, true));
    }
    if (!script.empty()) {
        // Opened afresh from the top, so the console also sees the `run` and `store` lines that
        // ApplyRunLine has already read.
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
    skyshift::cli::Parsed p = skyshift::cli::Parse(argc, argv, std::cout, std::cerr);
    if (p.mode == skyshift::cli::Parsed::Mode::Exit) return p.status;
    if (p.mode == skyshift::cli::Parsed::Mode::Sim) return Sim(std::move(p.sim));
#ifdef SKYSHIFT_WINDOW
    // A window build gets past this only when there is no display.
    if (skyshift::window::DisplayAvailable()) return skyshift::window::Run(std::move(p.window));
    // With window options given, the program stops with status 2 rather than dropping them and
    // playing the demo.
    if (p.window.any) {
        std::cerr
            << "skyshift: no display for the window (DISPLAY and WAYLAND_DISPLAY are not set); "
               "skyshift sim plays headless (skyshift sim --help)\n";
        return 2;
    }
    std::cerr << "skyshift: no display; running the headless demo (skyshift sim --demo)\n";
#else
    if (p.window.any) {
        std::cerr << "skyshift: this build has no window; skyshift sim plays headless (skyshift "
                     "sim --help)\n";
        return 2;
    }
    std::cerr
        << "skyshift: this build has no window; running the headless demo (skyshift sim --demo)\n";
#endif
    // Reached when neither a window nor `sim` applies: the demo runs through the same Sim path as
    // `skyshift sim --demo`, and its status becomes the exit code.
    skyshift::cli::SimOptions demo;
    demo.demo = true;
    return Sim(std::move(demo));
}
