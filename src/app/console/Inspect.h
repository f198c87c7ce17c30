#pragma once
// Paths into the game state, for the console's inspect and set:
//   Manager                     the shared game-state flags
//   PT07GamePlay                the first enabled component of that type on an active object
//   PT07GamePlay.levelHurdles.2 fields, array positions, references followed to their target
//   /Canvas/Panel               an object by path
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Runtime.h"

namespace skyshift::console {

// Objects that are not components but have a fields list (e.g. "Manager"), by name.
using StateRoots = std::map<std::string, std::function<void(sky::FieldVisitor&)>>;

// The JSON value at a path; false with a reason when the path leads nowhere.
bool Inspect(sky::Runtime& rt, const StateRoots& roots, const std::string& path,
             nlohmann::json* out, std::string* error);
// Sets the number, boolean or text at a path.
bool SetValue(sky::Runtime& rt, const StateRoots& roots, const std::string& path,
              const std::string& value, std::string* error);
// An object as the console prints it.
nlohmann::json ObjectToJson(sky::Object& o);

}  // namespace skyshift::console
