#pragma once
// The garage's one way to the current moment: the trusted local date-time of the host.
#include "garage/PackedDateTime.h"

namespace sky {
class Runtime;
class TrustedClock;
}  // namespace sky

namespace skyshift {

class GarageTime {
public:
    // The current local date-time (kind Local) from the Runtime's TrustedClock.
    static DateTime Now(sky::Runtime& rt);
    // The same moment in universal time (kind Utc): what elapsed time is measured in.
    static DateTime NowUtc(sky::Runtime& rt);
    // The time zone used to pack and unpack local moments.
    static std::int64_t OffsetAt(std::int64_t utcTicks) { return packed::SystemOffsetAt(utcTicks); }
    // The Runtime's clock; one that keeps no mark is provided (and logged) when the host gave none.
    static sky::TrustedClock& Clock(sky::Runtime& rt);
};

}  // namespace skyshift
