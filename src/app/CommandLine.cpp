/*
 * Turns argv into a Parsed value that says which front-end to start, or to exit and with what
 * status. MakeApp builds one CLI11 tree, the window's options on the root and sim below it, whose
 * callbacks write straight into the given WindowOptions and SimOptions. A bad value throws inside
 * its callback; clashes between options are tested in Parse once the whole line is read. Help
 * builds the same tree without parsing, so both print the same text.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <ostream>

#include "app/console/Script.h"
#include "platform/ui/Catalogue.h"
#include "progress/Keys.h"

namespace skyshift::cli {

namespace {

// A value check: throws the option's own message when `ok` is false.
void Check(bool ok, const std::string& option, const std::string& what) {
    // CLI11 joins the two arguments with a colon and the exception is a ParseError, so it ends in
    // Parse's last catch: --seed x prints "skyshift: --seed: needs a number from 0, not x".
    if (!ok) throw CLI::ValidationError(option, what);
}

// Options both front-ends take, with the same meaning and the same checks.
void AddShared(CLI::App& app, HostOptions* host, bool* seedGiven) {
    // The callbacks keep the host pointer, so host must live until parsing is over. Each front-end
    // passes its own HostOptions, and a value given to one does not reach the other.
    app.add_option_function<std::string>(
           "--store", [host](const std::string& v) { host->store = v; },
           "the preference store (a path that does not exist starts a fresh install)")
        ->type_name("PATH");
    app.add_option_function<std::string>(
           "--seed",
           [host, seedGiven](const std::string& v) {
               // Signed, so that a negative number is seen and refused before the cast to the
               // unsigned seed.
               long long n = 0;
               Check(console::ParseInt(v, &n) && n >= 0, "--seed",
                     "needs a number from 0, not " + v);
               host->seed = static_cast<std::uint64_t>(n);
               if (seedGiven) *seedGiven = true;
           },
           "the random source's seed (default 1)")
        ->type_name("N");
    app.add_option_function<std::string>(
           "--clock",
           [host](const std::string& v) {
               int y, mo, d, h, mi, s;
               Check(console::ParseDateTime(v, &y, &mo, &d, &h, &mi, &s), "--clock",
                     "needs YYYY-MM-DDTHH:MM:SS, not " + v);
               host->clock = v;
           },
           "the trusted local time at start")
        ->type_name("YYYY-MM-DDTHH:MM:SS");
    app.add_option_function<std::string>(
           "--garage",
           [host](const std::string& v) {
               Check(v == "browse" || v == "custom", "--garage", "is browse or custom, not " + v);
               host->garage = v;
           },
           "which garage the game uses (default: the garage setting, browse)")
        ->type_name("browse|custom");
    app.add_option_function<std::string>(
           "--scene", [host](const std::string& v) { host->startScene = v; },
           "start in that scene instead of the first one")
        ->type_name("NAME");
    app.add_option_function<std::string>(
           "--language",
           [host](const std::string& v) {
               Check(sky::Catalogue::IsLanguageCode(v), "--language",
                     "needs a language code (en, de, fr, es, pt), not " + v);
               host->language = v;
           },
           "the language of the game's texts for this run (default: in the window the "
           "player's setting or the system's; in skyshift sim English)")
        ->type_name("LANG");
    app.add_option_function<std::string>(
           "--consent",
           [host](const std::string& v) {
               Check(v == "allow" || v == "decline", "--consent", "is allow or decline, not " + v);
               host->consent = v == "allow" ? keys::consent::Allowed : keys::consent::Declined;
           },
           "answer the usage-statistics question before the first frame (stored as the player's "
           "answer)")
        ->type_name("allow|decline");
}

// "Usage: skyshift sim [OPTIONS]" rather than "Usage: sim [OPTIONS]".
class Formatter : public CLI::Formatter {
public:
    std::string make_usage(const CLI::App* app, std::string name) const override {
        // Only the sub-command has a parent. Its help is asked of sim itself, which knows only its
        // own name, so the program's name is added here.
        return CLI::Formatter::make_usage(app, app->get_parent() ? "skyshift " + name : name);
    }
};

// The callbacks write through w and s during the parse, so both must outlive it. The app owns the
// sub-command, so *simOut is valid only as long as the returned app.
std::unique_ptr<CLI::App> MakeApp(WindowOptions* w, SimOptions* s, CLI::App** simOut) {
    auto app = std::make_unique<CLI::App>(
        "skyshift: a car that flies, ten missions in one city, and a garage.\n"
        "Without a sub-command the game opens in a window.",
        "skyshift");
    // Must come before the options are added: each option, and the sub-command, takes these
    // defaults when it is created. A repeated option then uses its last value, so --seed 1 --seed
    // 5 gives 5, where CLI11 would otherwise report an error.
    app->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app->set_version_flag("--version", "skyshift " SKYSHIFT_VERSION, "print the version and exit");
    auto formatter = std::make_shared<Formatter>();
    formatter->column_width(34);
    app->formatter(formatter);
    app->set_help_flag("-h,--help", "print this help and exit");
    app->footer(
        "Files: the progress is kept in $XDG_DATA_HOME/skyshift/prefs.db, settings in\n"
        "$XDG_CONFIG_HOME/skyshift/settings.json, the log in "
        "$XDG_STATE_HOME/skyshift/skyshift.log.\n"
        "SKYSHIFT_ASSETS names another assets folder. See docs/controls.md.");

    AddShared(*app, &w->host, nullptr);
    app->add_option_function<std::string>(
           "--size",
           [w](const std::string& v) {
               char end = 0;
               // The %c catches text after the height: 640x480 converts two items and passes,
               // 640x480p converts three and fails. Width and height are written before the range
               // test, but a refusal throws and Parse then returns Exit.
               Check(std::sscanf(v.c_str(), "%dx%d%c", &w->width, &w->height, &end) == 2 &&
                         w->width >= 64 && w->height >= 64 && w->width <= 16384 &&
                         w->height <= 16384,
                     "--size", "needs WxH (64 to 16384 each), not " + v);
               w->sizeGiven = true;
           },
           "the window's size for this run (default: the window settings)")
        ->type_name("WxH");
    app->add_flag("--fullscreen", w->fullscreen, "fill the screen for this run");
    app->add_option_function<std::string>(
           "--frames",
           [w](const std::string& v) {
               long long n = 0;
               // 0 stays free to mean that no count was given, which Parse relies on; the upper
               // bound fits an int, so the cast keeps the value.
               Check(console::ParseInt(v, &n) && n >= 1 && n <= 100000000, "--frames",
                     "needs a count from 1, not " + v);
               w->frames = static_cast<int>(n);
           },
           "close after N frames")
        ->type_name("N");
    app->add_option("--script", w->script, "run a console script before the first frame")
        ->type_name("FILE");
    app->add_option("--events", w->events, "write the console's events of the session to FILE")
        ->type_name("FILE");
    app->add_option("--record", w->record, "record the session as a script skyshift sim replays")
        ->type_name("FILE");
    app->add_option("--screenshot", w->screenshot,
                    "save the last frame as a PNG (after 120 frames by default)")
        ->type_name("FILE");
    app->add_flag("--measure", w->measure,
                  "print the median and 99th percentile frame times (120 frames)");

    CLI::App* sim =
        app->add_subcommand("sim",
                            "the game headless: console commands from a script or standard input, "
                            "events out (skyshift sim --help)");
    sim->formatter(formatter);
    sim->set_help_flag("-h,--help", "print this help and exit");
    sim->set_version_flag("--version", "skyshift " SKYSHIFT_VERSION, "print the version and exit");
    sim->footer(
        "Exit status: 0 done, 1 a command failed, 2 a bad command line or script, 3 --max-seconds "
        "reached.\n"
        "See docs/console.md.");
    sim->add_option("--script", s->script,
                    "read commands from FILE (every line is checked before any runs)")
        ->type_name("FILE");
    sim->add_option("--events", s->events, "write events to FILE (default: standard output)")
        ->type_name("FILE");
    AddShared(*sim, &s->host, &s->seedGiven);
    sim->add_option_function<std::string>(
           "--fps",
           [s](const std::string& v) {
               Check(console::ParseNumber(v, &s->fps) && s->fps >= 1 && s->fps <= 1000, "--fps",
                     "needs a number from 1 to 1000, not " + v);
               s->fpsGiven = true;
           },
           "frames per simulated second (default 60)")
        ->type_name("N");
    // The clash with --script and --demo is tested in Parse, after all options are read, so their
    // order on the line does not matter.
    sim->add_flag("--autoplay", s->autoplay,
                  "let the bot play the whole game (no --script or --demo with it)");
    sim->add_option_function<std::string>(
           "--max-seconds",
           [s](const std::string& v) {
               // The default of -1 means no limit, so a given number must be 0 or more: the option
               // can set a limit but not remove one.
               Check(console::ParseNumber(v, &s->maxSeconds) && s->maxSeconds >= 0, "--max-seconds",
                     "needs a number from 0, not " + v);
           },
           "stop when S simulated seconds have passed (exit status 3)")
        ->type_name("S");
    sim->add_option("--record", s->record,
                    "write every input of the run to FILE as a replayable script")
        ->type_name("FILE");
    sim->add_flag("--demo", s->demo, "run a short built-in demo");
    sim->add_option_function<std::string>(
           "--assets", [s](const std::string& v) { s->host.assets = v; },
           "read the game's assets from FOLDER")
        ->type_name("FOLDER");
    *simOut = sim;
    return app;
}

}  // namespace

Parsed Parse(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    // Starts as Exit with status 0, so the returns for help and the version have only to print. It
    // is declared before app because the callbacks point into it.
    Parsed p;
    CLI::App* sim = nullptr;
    auto app = MakeApp(&p.window, &p.sim, &sim);
    try {
        // The order of the catches matters: CallForVersion is a Success and Success is a
        // ParseError, so with the general one first, --help would end as an error with status 2.
        app->parse(argc, argv);
    } catch (const CLI::CallForVersion&) {
        out << "skyshift " SKYSHIFT_VERSION "\n";
        return p;
    } catch (const CLI::Success&) {
        // --help, of whichever command it was given to.
        out << (sim->parsed() ? sim->help() : app->help());
        return p;
    } catch (const CLI::ParseError& e) {
        const bool inSim = sim->parsed();
        err << "skyshift: " << e.what() << "\n\n" << (inSim ? sim->help() : app->help());
        p.status = 2;
        return p;
    }
    if (sim->parsed()) {
        // The window's options go with the window: `skyshift --size 640x480 sim` is a mistake.
        for (const CLI::Option* o : app->get_options())
            if (o->count() > 0 && o->get_name() != "--help") {
                // Names the first such option and stops; the mode is still Exit. Options both
                // commands take are refused here too: skyshift --seed 5 sim fails, skyshift sim
                // --seed 5 is accepted.
                err << "skyshift: " << o->get_name()
                    << " is an option of the window, not of skyshift sim\n\n"
                    << sim->help();
                p.status = 2;
                return p;
            }
        p.mode = Parsed::Mode::Sim;
        if (p.sim.autoplay && (p.sim.demo || !p.sim.script.empty())) {
            err << "skyshift: --autoplay plays by itself: no --script or --demo with it\n\n"
                << sim->help();
            // Puts back the mode set above, since status counts only for Exit.
            p.mode = Parsed::Mode::Exit;
            p.status = 2;
        }
        return p;
    }
    p.mode = Parsed::Mode::Window;
    // Counts what stood on the line, not defaults: a bare skyshift leaves any false, skyshift
    // --fullscreen sets it.
    for (const CLI::Option* o : app->get_options()) p.window.any = p.window.any || o->count() > 0;
    if (!p.window.record.empty() && !p.window.screenshot.empty()) {
        err << "skyshift: --record plays at the player's pace: no --screenshot with it\n\n"
            << app->help();
        p.mode = Parsed::Mode::Exit;
        p.status = 2;
        return p;
    }
    // A count of 0 means --frames was not given: --screenshot a.png alone stops after 120 frames,
    // with --frames 10 it keeps 10.
    if (p.window.frames == 0 && (!p.window.screenshot.empty() || p.window.measure))
        p.window.frames = 120;
    return p;
}

std::string Help(bool sim) {
    // Only somewhere for the callbacks to point; nothing is parsed, so no option is set.
    WindowOptions w;
    SimOptions s;
    CLI::App* subcommand = nullptr;
    auto app = MakeApp(&w, &s, &subcommand);
    return sim ? subcommand->help() : app->help();
}

}  // namespace skyshift::cli
