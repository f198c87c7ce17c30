/*
 * Activates the child whose position + 1 is stored under the subclass's key. With 0 stored, or a
 * value outside the children (logged), the children stay as the scene set them.
 */
#include "garage/OnCustomCar.h"

#include "platform/core/Log.h"
#include "platform/store/Prefs.h"

namespace skyshift {

void OnCustomCar::Start() {
    const std::string key = Key();
    const int stored = Prefs::GetInt(key);
    if (stored == 0) return;
    if (stored < 1 || stored > gameObject().childCount()) {
        log::Warn("garage: \"{}\" holds {}, outside the {} children of {}; no model shown", key,
                  stored, gameObject().childCount(), gameObject().path());
        return;
    }
    gameObject().GetChild(stored - 1).SetActive(true);
}

}  // namespace skyshift
