#pragma once
// `skyshift` with no sub-command: the game in a window (SDL2, OpenGL 3.3, Dear ImGui).
#include "app/CommandLine.h"

namespace skyshift::window {

// Runs the window with its options (app/CommandLine.h); returns the process exit status.
int Run(cli::WindowOptions options);
// True when a display is there to open a window on.
bool DisplayAvailable();

}  // namespace skyshift::window
