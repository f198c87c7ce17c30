#pragma once
// `skyshift` with no sub-command: the game in a window (SDL2, OpenGL 3.3, Dear ImGui).
namespace skyshift::window {

// Runs the window; returns the process exit status. `argv` holds the options after the program name.
int Run(int argc, char** argv);
// True when a display is there to open a window on.
bool DisplayAvailable();

}  // namespace skyshift::window
