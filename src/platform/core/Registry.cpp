/*
 * Keeps one process-wide table from type names to the entries that build those components, and
 * ends the program on a duplicate name.
 */
#include "platform/core/Registry.h"

#include <cstdio>
#include <cstdlib>

namespace sky {

// Built on the first call, so static initialisers of other source files can register in whatever
// order they run.
ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry r;  // immutable once static initialisation is over
    return r;
}

void ComponentRegistry::Duplicate(const char* name) {
    std::fprintf(stderr, "skyshift: two component types are registered as \"%s\"\n", name);
    std::abort();
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [n, e] : entries_) out.push_back(n);
    return out;
}

}  // namespace sky
