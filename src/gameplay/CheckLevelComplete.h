#pragma once
// A zone with a forwarding operation to the won outcome, for a control or a scene event.
#include "platform/core/Object.h"

namespace skyshift {
using namespace sky;

class CheckLevelComplete : public Component {
    SKY_COMPONENT(CheckLevelComplete)
public:
    void OnTriggerEnter(Object& other) override;
    void CallLevelComplete();
    void CheckForComplete() {}
};

}  // namespace skyshift
