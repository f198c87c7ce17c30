#pragma once
// What the front-ends know of the game itself: the console's state roots (Manager), its QA
// commands (kill, hurt, goto) and the state digest, and the demo script.
#include <string>

namespace skyshift {

class GameHost;
namespace console {
class Console;
}

void AttachGame(console::Console& console, GameHost& host);
std::string DemoScript();

}  // namespace skyshift
