#pragma once
// The player's answer to the usage-statistics question, kept under "AnalyticsConsent": asked once
// by the main menu's consent dialog, changed at any time on the privacy screen, given up front by
// `skyshift sim --consent`. The analytics sink asks it at every event.
#include "progress/Keys.h"

namespace sky {
class Runtime;
}

namespace skyshift {

class Consent {
public:
    enum class Answer : int {
        NotAsked = keys::consent::NotAsked,
        Allowed = keys::consent::Allowed,
        Declined = keys::consent::Declined
    };

    // A stored value other than 0, 1 or 2 is logged (once) and read as not asked: the dialog asks
    // again, and nothing is recorded meanwhile.
    static Answer Read();
    static void Store(Answer answer);
    static bool StatisticsAllowed() { return Read() == Answer::Allowed; }
    // Makes the runtime's analytics sink record only what the stored answer allows.
    static void Attach(sky::Runtime& rt);
};

}  // namespace skyshift
