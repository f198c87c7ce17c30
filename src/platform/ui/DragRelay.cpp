/*
 * Each pointer handler wraps its own event in a lambda and passes it to Hand, which picks the
 * receiver's components and runs the lambda on them one by one.
 */
#include "platform/ui/DragRelay.h"

#include <vector>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"

namespace sky {

SKY_REGISTER_COMPONENT(DragRelay);

template <class F>
void DragRelay::Hand(const char* op, F&& f) {
    Object* to = receiver.need("DragRelay.receiver");
    // An event for an inactive receiver is dropped, not kept for later.
    if (!to->activeInHierarchy()) return;
    // Not handed on again by a relay over there: two relays naming each other would never end.
    std::vector<Component*> cs;
    // Gathered before any call, so a handler that adds components to the receiver cannot upset
    // this loop.
    for (auto& c : to->components())
        if ((c->phases() & phase::Pointer) && c->isActiveAndEnabled() &&
            !dynamic_cast<DragRelay*>(c.get()))
            cs.push_back(c.get());
    for (Component* c : cs) runtime().Guard(c, op, [&] { f(*c); });
}

void DragRelay::OnPointerDown(const PointerEvent& e) {
    Hand("OnPointerDown", [&](Component& c) { c.OnPointerDown(e); });
}

void DragRelay::OnDrag(const PointerEvent& e) {
    Hand("OnDrag", [&](Component& c) { c.OnDrag(e); });
}

void DragRelay::OnPointerUp(const PointerEvent& e) {
    Hand("OnPointerUp", [&](Component& c) { c.OnPointerUp(e); });
}

void DragRelay::OnPointerClick(const PointerEvent& e) {
    Hand("OnPointerClick", [&](Component& c) { c.OnPointerClick(e); });
}

}  // namespace sky
