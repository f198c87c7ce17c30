#pragma once
// What the front-ends know of the game itself: the console's state roots (Manager), its QA
// commands (kill, hurt, goto) and the state digest, and the demo script.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Fields.h"

namespace skyshift {

class GameHost;
namespace console {
class Console;
}

void AttachGame(console::Console& console, GameHost& host);
// Game state that is not a component but has a fields list ("Manager"), by name.
std::map<std::string, std::function<void(sky::FieldVisitor&)>> GameStateRoots();
std::string DemoScript();
// The `state` digest: the store, Manager, and a fingerprint of every object (transform and
// components' fields), with one fingerprint of it all.
nlohmann::json StateDigest(console::Console& console, GameHost& host);

}  // namespace skyshift
