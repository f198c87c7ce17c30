#include "gameplay/Checkpoint.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"

namespace skyshift {

void CheckpointCallback::Attach(Component& owner, std::function<void()> handler) {
    handlers_.push_back({Ref<Component>(&owner), std::move(handler)});
}

void CheckpointCallback::Detach(const Component& owner) {
    // Handlers of destroyed owners go too.
    std::erase_if(handlers_, [&](const Handler& h) { return !h.owner || h.owner.get() == &owner; });
}

bool CheckpointCallback::empty() const {
    return std::none_of(handlers_.begin(), handlers_.end(),
                        [](const Handler& h) { return bool(h.owner); });
}

void CheckpointCallback::operator()() const {
    // A handler may detach itself (the route moves on), so run over a copy.
    const auto handlers = handlers_;
    for (const auto& h : handlers)
        if (h.owner) h.fn();
}

void Checkpoint::OnTriggerEnter(Object&) {
    // Any collider passes a checkpoint, not only the player's vehicle.
    sky::log::Info("Activate");
    if (!CheckpointActivated.empty()) CheckpointActivated();
}

SKY_REGISTER_COMPONENT(Checkpoint);

}  // namespace skyshift
