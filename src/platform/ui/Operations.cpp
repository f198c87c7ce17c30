/*
 * A table from "Type.Operation" to the calls behind it, filled by Add through Put and read by
 * Find.
 */
#include "platform/ui/Operations.h"

namespace sky {

Operations& Operations::Instance() {
    // Built on first use, so registrations in other files' static initialisers work in any order.
    static Operations ops;  // filled during static initialisation, read-only afterwards
    return ops;
}

void Operations::Put(const char* type, const char* op, bool takesInt,
                     std::function<void(Component&, int)> call,
                     std::function<Component*(Object&)> find) {
    std::string name = std::string(type) + "." + op;
    // Registering a name again replaces its earlier entry.
    entries_[name] = Entry{name, type, takesInt, std::move(find), std::move(call)};
}

const Operations::Entry* Operations::Find(std::string_view name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace sky
