/*
 * Reads the balance from Prefs anew each frame, so spending shows without any notification; an
 * object without a Text is left alone.
 */
#include "garage/CoinsDisplay.h"

#include <string>

#include "platform/core/Registry.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Text.h"
#include "progress/Keys.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(CoinsDisplay);

void CoinsDisplay::Update() {
    if (auto* t = GetComponent<Text>()) t->text = std::to_string(Prefs::GetInt(keys::Coins));
}

}  // namespace skyshift
