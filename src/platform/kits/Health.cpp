/*
 * Climbs from the object itself to the root and takes the first health found.
 */
#include "platform/kits/Health.h"

namespace sky {

IHealth* FindHealth(Object& object) {
    for (Object* o = &object; o; o = o->parent())
        if (auto* h = o->GetComponent<IHealth>()) return h;
    return nullptr;
}

}  // namespace sky
