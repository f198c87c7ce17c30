#include "gameplay/TextReading.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/store/Prefs.h"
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
    const std::string briefing = At(text, n, "briefing text (\"CurrentLevel\" - 1)");
    TypingSound().Play();
    for (char c : briefing) {
        co_await WaitForSeconds{kCharacterDelay};
        thisText.need("thisText")->text += c;
    }
    TypingSound().Stop();
}

SKY_REGISTER_COMPONENT(TextReading);

}  // namespace skyshift
