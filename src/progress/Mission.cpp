/*
 * Keeps one process-wide reference to the registered controller and finds the mission interface
 * from it by a run-time cast.
 */
#include "progress/Mission.h"

#include "platform/core/Errors.h"

namespace skyshift {

namespace {
sky::Ref<sky::Component>& Registered() {
    static sky::Ref<sky::Component> controller;
    return controller;
}
}  // namespace

IMission* IMission::Current() {
    // Gives null for an empty reference and also for a component that does not implement IMission.
    return dynamic_cast<IMission*>(Registered().get());
}

IMission& IMission::Running() {
    IMission* mission = Current();
    if (!mission) throw sky::MissingReference("the running mission's controller");
    return *mission;
}

void IMission::Register(sky::Component& controller) {
    Registered() = &controller;
}

sky::Component* IMission::Controller() {
    // Asks Current() first, so a component that is no mission is not returned.
    return Current() ? Registered().get() : nullptr;
}

}  // namespace skyshift
