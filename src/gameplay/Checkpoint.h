#pragma once
// One checkpoint of a route: any collider entering it runs the attached handler.
#include <functional>
#include <vector>

#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

// A callback without arguments that handlers attach to and detach from. A handler is kept with
// its owner's handle, so a destroyed owner is never called.
class CheckpointCallback {
public:
    void Attach(Component& owner, std::function<void()> handler);
    void Detach(const Component& owner);
    bool empty() const;
    void operator()() const;

private:
    struct Handler {
        Ref<Component> owner;
        std::function<void()> fn;
    };
    std::vector<Handler> handlers_;
};

class Checkpoint : public Component {
    SKY_COMPONENT(Checkpoint)
public:
    CheckpointCallback CheckpointActivated;

    void OnTriggerEnter(Object& other) override;
};

}  // namespace skyshift
