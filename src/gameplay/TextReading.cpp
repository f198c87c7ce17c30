#include "gameplay/TextReading.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Catalogue.h"
#include "progress/Keys.h"

namespace skyshift {

namespace {
AudioSource& TypingSound() {
    Object* o = Find("TypingSound");
    if (!o) throw MissingReference("the object \"TypingSound\"");
    return o->Require<AudioSource>("the briefing's typing sound");
}
}  // namespace

void TextReading::Start() {
    const int level = Prefs::GetInt(keys::CurrentLevel);
    n = level - 1;
    if (n < 0 || n >= static_cast<int>(text.size())) {
        // The controller plays mission 1 for such a value; brief the player on that one.
        sky::log::Warn(
            "briefing: \"{}\" holds {}, not a mission 1 to {}; showing the briefing of mission 1",
            keys::CurrentLevel, level, static_cast<int>(text.size()));
        n = 0;
    }
    StartRoutine(Typing(), "Typing");
}

Routine TextReading::Typing() {
    thisText.need("thisText")->text.clear();
    co_await WaitForSeconds{kFirstDelay};
    const std::string briefing = Tr(At(text, n, "briefing text (\"CurrentLevel\" - 1)"));
    TypingSound().Play();
    // A letter at a time, a letter being all the bytes of its UTF-8 sequence.
    for (std::size_t i = 0; i < briefing.size();) {
        std::size_t len = 1;
        while (i + len < briefing.size() &&
               (static_cast<unsigned char>(briefing[i + len]) & 0xC0) == 0x80)
            ++len;
        co_await WaitForSeconds{kCharacterDelay};
        thisText.need("thisText")->text += briefing.substr(i, len);
        i += len;
    }
    TypingSound().Stop();
}

SKY_REGISTER_COMPONENT(TextReading);

}  // namespace skyshift
