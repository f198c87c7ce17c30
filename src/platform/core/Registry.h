#pragma once
// Component types by name, for scene files and the console. Each component's .cpp registers
// its type once with SKY_REGISTER_COMPONENT(Type).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"

namespace sky {

class ComponentRegistry {
public:
    struct Entry {
        std::string name;
        std::function<std::unique_ptr<Component>()> create;
        unsigned phases = 0;
        // Only what draws the scene needs it (a model to show): a Runtime without looks skips it
        // in scene files, and the game's state leaves it out.
        bool lookOnly = false;
    };
    static ComponentRegistry& Instance();
    // Two types under one name would make scene files build the wrong one: that stops the
    // program at start-up, naming the type.
    template <class T>
    bool Register(const char* name) {
        if (entries_.count(name)) Duplicate(name);
        entries_[name] = Entry{name, [] { return std::make_unique<T>(); }, detail::PhasesOf<T>()};
        return true;
    }
    template <class T>
    bool RegisterLook(const char* name) {
        Register<T>(name);
        entries_[name].lookOnly = true;
        return true;
    }
    bool IsLookOnly(std::string_view name) const {
        const Entry* e = Find(name);
        return e && e->lookOnly;
    }
    const Entry* Find(std::string_view name) const;
    std::vector<std::string> Names() const;

private:
    [[noreturn]] static void Duplicate(const char* name);
    std::map<std::string, Entry, std::less<>> entries_;
};

#define SKY_REGISTER_COMPONENT(Type)          \
    static const bool sky_registered_##Type = \
        ::sky::ComponentRegistry::Instance().Register<Type>(#Type)
// A component only the window's drawing needs (see Entry::lookOnly).
#define SKY_REGISTER_LOOK_COMPONENT(Type)     \
    static const bool sky_registered_##Type = \
        ::sky::ComponentRegistry::Instance().RegisterLook<Type>(#Type)

}  // namespace sky
