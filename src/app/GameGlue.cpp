#include "app/GameGlue.h"

#include "app/GameHost.h"
#include "app/console/Console.h"

namespace skyshift {

std::map<std::string, std::function<void(sky::FieldVisitor&)>> GameStateRoots() { return {}; }

void AttachGame(console::Console& console, GameHost& host) {
    for (auto& [name, visit] : GameStateRoots()) console.roots()[name] = visit;
    (void)host;
}

std::string DemoScript() {
    return "# A short look at the game: the first screens, without a window.\n"
           "wait 3\n"
           "scene\n"
           "prefs\n";
}

}  // namespace skyshift
