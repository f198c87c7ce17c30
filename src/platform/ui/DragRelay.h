#pragma once
// A screen area that hands its pointer events (press, drag, release, click) to another object's
// pointer components (not to a relay there): a full-screen drag area that turns a camera in
// the world, for one.
#include "platform/core/Object.h"

namespace sky {

class DragRelay : public Component {
    SKY_COMPONENT(DragRelay)
public:
    Ref<Object> receiver;
    void fields(FieldVisitor& v) override { v.field("receiver", receiver); }

    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;

private:
    template <class F>
    void Hand(const char* op, F&& f);
};

}  // namespace sky
