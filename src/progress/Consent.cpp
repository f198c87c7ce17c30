/*
 * Maps the stored integer to one of three answers and ties the analytics sink's permission to it.
 * No copy of the answer is kept, so every read goes back to the preference store.
 */
#include "progress/Consent.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/services/Services.h"
#include "platform/store/Prefs.h"

namespace skyshift {

using namespace sky;

Consent::Answer Consent::Read() {
    const int v = Prefs::GetInt(keys::AnalyticsConsent);
    if (v == keys::consent::Allowed) return Answer::Allowed;
    if (v == keys::consent::Declined) return Answer::Declined;
    if (v != keys::consent::NotAsked) {
        // Remembers the last bad value logged, across calls: reads of 7, 7, 9 log twice. Starting
        // from 0 hides nothing, since 0 never reaches this branch.
        static int reported = keys::consent::NotAsked;
        if (v != reported) {
            reported = v;
            log::Warn(
                "privacy: \"{}\" holds {}, not 0, 1 or 2; the statistics question is asked "
                "again and nothing is recorded meanwhile",
                keys::AnalyticsConsent, v);
        }
    }
    return Answer::NotAsked;
}

void Consent::Store(Answer answer) {
    Prefs::SetInt(keys::AnalyticsConsent, static_cast<int>(answer));
}

void Consent::Attach(Runtime& rt) {
    // Looks the answer up when called, so a changed answer counts without attaching again.
    AnalyticsSink::Of(rt).consent = [] { return StatisticsAllowed(); };
}

}  // namespace skyshift
