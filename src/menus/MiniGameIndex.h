#pragma once
// A button that goes back to the first scene of the game.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class MiniGameIndex : public Component {
    SKY_COMPONENT(MiniGameIndex)
public:
    void LoadScene();
};

}  // namespace skyshift
