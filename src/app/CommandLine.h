#pragma once
// The command line of both front-ends, in one parser: `skyshift [window options]` and
// `skyshift sim [console options]`, with --help and --version. docs/controls.md and
// docs/console.md list the options; the man page is made from the help printed here.
#include <iosfwd>
#include <string>

#include "app/GameHost.h"

namespace skyshift::cli {

// `skyshift sim`: the headless console.
struct SimOptions {
    HostOptions host;
    std::string script, events, record;
    double fps = 60;
    bool fpsGiven = false, seedGiven = false;
    double maxSeconds = -1;  // below 0: no limit
    bool demo = false, autoplay = false;
};

// `skyshift`: the window.
struct WindowOptions {
    HostOptions host;
    std::string screenshot;
    int frames = 0;  // 0: until the window closes (a screenshot or a measurement: 120)
    std::string script, record, events;
    // Given on the command line, these beat the settings for this run and are not saved.
    int width = 1280, height = 720;
    bool sizeGiven = false;
    bool fullscreen = false;
    bool measure = false;
    bool any = false;  // an option was given
};

struct Parsed {
    enum class Mode { Window, Sim, Exit };
    Mode mode = Mode::Exit;
    int status = 0;  // for Exit: 0 after --help or --version, 2 after an error
    WindowOptions window;
    SimOptions sim;
};

// Parses the whole command line (argv[0] is the program). Help and the version go to `out`;
// an error goes to `err` with the usage of the command it was met in.
Parsed Parse(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// The full help of `skyshift` (sim: of `skyshift sim`), as --help prints it.
std::string Help(bool sim);

}  // namespace skyshift::cli
