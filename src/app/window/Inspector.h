#pragma once
// F1 in the window: the scene tree, the selected object's components with every field, the
// shared game state and the store, live (an ImGui window).
#include "app/GameHost.h"
#include "platform/core/Object.h"

namespace skyshift::window {

class Inspector {
public:
    void Draw(GameHost& game);  // inside an ImGui frame

private:
    sky::Ref<sky::Object> selected_;
};

}  // namespace skyshift::window
