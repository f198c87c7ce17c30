/*
 * Switches on a model's stored sticker and tells the applier whether to go on. With 0 stored it
 * succeeds before looking for the sticker group, so a model without one passes.
 */
#include "garage/StoredLook.h"

namespace skyshift {

bool ShowStoredSticker(sky::Object& model, const std::string& key) {
    const int stored = sky::Prefs::GetInt(key);
    if (stored == 0) return true;
    sky::Object* group = model.FindPath("Chassis/Body/Stickers");
    if (!group) {
        sky::log::Warn("garage: {} has no Chassis/Body/Stickers for \"{}\"; the look stops there",
                       model.path(), key);
        return false;
    }
    if (stored < 1 || stored > group->childCount()) {
        sky::log::Warn(
            "garage: \"{}\" holds {}, outside the {} stickers of {}; the look stops there", key,
            stored, group->childCount(), model.path());
        return false;
    }
    // Stored 1 is child 0. Other stickers are not switched off here.
    group->GetChild(stored - 1).SetActive(true);
    return true;
}

}  // namespace skyshift
