#include "app/GameGlue.h"

#include "app/GameHost.h"
#include "app/console/Console.h"

namespace skyshift {

void AttachGame(console::Console& console, GameHost& host) {
    (void)console;
    (void)host;
}

std::string DemoScript() {
    return "# A short look at the game: the first screens, without a window.\n"
           "wait 3\n"
           "scene\n"
           "prefs\n";
}

}  // namespace skyshift
