#pragma once
// Shows and hides the mesh on its object every half second, starting shown.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class BlinkEffect : public Component {
    SKY_COMPONENT(BlinkEffect)
public:
    void Start() override;
    void MeshOn();
    void MeshOff();

private:
    void SetMesh(bool on);
};

}  // namespace skyshift
