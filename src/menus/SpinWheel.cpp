/*
 * Runs the wheel from two stored values, the coin total and the moment of the last spin. Each
 * frame RefreshDisplay gets the wait from SecondsUntilNextSpin and sets the labels and the button
 * by it. Spin checks the same wait, picks the prize, starts the turn and pays; OnSpinEnd only
 * reveals the result, so the payout does not depend on the animation. While the wheel turns the
 * coin label is left alone, since the stored total would give the prize away.
 */
#include "menus/SpinWheel.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <memory>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/kits/TrustedClock.h"
#include "platform/services/Services.h"
#include "platform/store/Prefs.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Catalogue.h"
#include "platform/ui/Operations.h"
#include "progress/Keys.h"

namespace skyshift {

namespace {
constexpr const char* kScreen = "SpinWheel";

// The stored moment of the last spin (universal seconds), or nothing when there was none or
// the stored text is not a moment.
std::optional<std::int64_t> ReadLastSpin() {
    const std::string text = Prefs::GetString(keys::LastSpinTime);
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one non-negative number: "12x" stops the parse at the x, so end falls
    // short, and a value too large for 64 bits sets ec.
    if (ec != std::errc() || end != text.data() + text.size() || value < 0) {
        log::Warn("SpinWheel: stored {} \"{}\" is not a time; the wheel is free to spin",
                  keys::LastSpinTime, text);
        return std::nullopt;
    }
    return value;
}
}  // namespace

void SpinWheel::OpenFrom(Runtime& rt) {
    // Noted before the load, while the active scene is still the one to return to.
    rt.global<SpinWheelOrigin>().scene = rt.activeScene().name();
    rt.LoadScene(kSceneName);
}

std::int64_t SpinWheel::NowSeconds(Runtime& rt) {
    auto* clock = rt.service<TrustedClock>();
    if (!clock) {
        log::Warn(
            "SpinWheel: no trusted clock was provided; using the device clock without a mark");
        // Provided to the runtime so that later calls find this same clock. The raw pointer is
        // used after own goes out of scope, so it relies on the runtime keeping its share.
        auto own = std::make_shared<TrustedClock>(std::filesystem::path());
        rt.Provide<TrustedClock>(own);
        clock = own.get();
    }
    using std::chrono::duration_cast;
    using std::chrono::seconds;
    return duration_cast<seconds>(clock->NowUtc().time_since_epoch()).count();
}

std::int64_t SpinWheel::SecondsUntilNextSpin() {
    const auto last = ReadLastSpin();
    if (!last) return 0;
    const std::int64_t now = NowSeconds(runtime());
    if (*last > now) {
        // The clock stands before the last spin (moved back, or a damaged value): never a free
        // spin, and never a wait longer than one day either.
        log::Warn(
            "SpinWheel: the last spin ({}) is after the current time ({}); waiting 24 hours from "
            "now",
            *last, now);
        // Moving the stored moment to now lets the wait run down; left in the future, it would
        // restart the full day at every call.
        Prefs::SetString(keys::LastSpinTime, std::to_string(now));
        return kSecondsBetweenSpins;
    }
    // A spin at 1000 checked at 4600 leaves 1000 + 86400 - 4600 = 82800 seconds; once the day is
    // over the difference turns negative and becomes 0.
    return std::max<std::int64_t>(0, *last + kSecondsBetweenSpins - now);
}

int SpinWheel::SegmentAt(float zDegrees, int segments) {
    if (segments <= 0) return -1;
    const double step = 360.0 / segments;
    const long long k = std::llround(-static_cast<double>(zDegrees) / step);
    // The remainder keeps the sign of k, so segments is added before the second one. With 8
    // segments of 45 degrees, z = 90 gives k = -2 and segment 6; whole turns drop out.
    return static_cast<int>(((k % segments) + segments) % segments);
}

std::string SpinWheel::FormatWait(std::int64_t s) {
    s = std::max<std::int64_t>(0, s);
    // 90061 seconds give "25:01:01", as the hours are not wrapped at a day.
    return fmt::format("{:02}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
}

void SpinWheel::Start() {
    spinning = false;
    RefreshDisplay();
}

void SpinWheel::Update() {
    RefreshDisplay();
}

void SpinWheel::RefreshDisplay() {
    const std::int64_t wait = SecondsUntilNextSpin();
    if (timerText)
        timerText->text = wait > 0 ? Fill(Tr("Next spin in {}"), {FormatWait(wait)})
                                   : (spinning ? "" : Tr("Spin now!"));
    if (spinButton) spinButton->interactable = wait == 0 && !spinning;
    if (coinsText && !spinning) coinsText->text = std::to_string(Prefs::GetInt(keys::Coins));
}

void SpinWheel::Spin() {
    CustomAnalytics::logLevelStarted("Spin", kScreen);
    if (spinning) {
        log::Info("SpinWheel: already spinning");
        return;
    }
    if (const std::int64_t wait = SecondsUntilNextSpin(); wait > 0) {
        log::Info("SpinWheel: the next spin is in {}", FormatWait(wait));
        return;
    }
    const int n = static_cast<int>(prizes.size());
    // Must come before the draw and the division by n below.
    if (n == 0) {
        log::Warn("SpinWheel: the wheel has no prizes");
        return;
    }
    // prizes[index] is read unchecked below, so the draw has to stay under n.
    const int index = runtime().random().Range(0, n);
    // The random offset stays under half a segment: with 8 prizes it is at most 15.75 of the 22.5
    // degrees to the border, so SegmentAt still rounds to index.
    const float step = 360.f / static_cast<float>(n);
    // Settle somewhere inside the prize's segment, not always on its centre line.
    const float target =
        -static_cast<float>(index) * step + runtime().random().Range(-0.35f, 0.35f) * step;
    const float from = wheel->transform().localEulerAngles().z;
    // The way from the present angle down to the target, brought into 0 to 360 by the second fmod
    // because the first keeps the sign. From 10 to a target of -90, back is 100, and with 5 turns
    // the wheel ends at 10 - 1800 - 100 = -1890, which is -90 again.
    const float back = std::fmod(std::fmod(from - target, 360.f) + 360.f, 360.f);
    const float to = from - static_cast<float>(std::max(0, turns)) * 360.f - back;
    Tween::Rotate(*wheel, {0.f, 0.f, to}, std::max(0.f, spinSeconds))
        .SetEase(Ease::OutQuart)
        .OnComplete(
            *this, [this] { OnSpinEnd(); }, "OnSpinEnd");

    spinning = true;
    prizeIndex = index;
    // Paid now: leaving or quitting mid-turn keeps the prize. Coins before the moment, so a
    // stop between the two writes errs for the player.
    const std::int64_t coins =
        static_cast<std::int64_t>(Prefs::GetInt(keys::Coins)) + prizes[index];
    // The sum is made in 64 bits and clamped, so a nearly full total stops at INT_MAX instead of
    // overflowing.
    Prefs::SetInt(keys::Coins, static_cast<int>(std::clamp<std::int64_t>(coins, INT_MIN, INT_MAX)));
    Prefs::SetString(keys::LastSpinTime, std::to_string(NowSeconds(runtime())));
    if (prizeText) prizeText->text = "";
    RefreshDisplay();
}

void SpinWheel::OnSpinEnd() {
    spinning = false;
    // Looked up again rather than kept from Spin, so prizes must not change during the turn or the
    // text would differ from what was paid.
    lastPrize = At(prizes, prizeIndex, "prizes");
    if (prizeText) prizeText->text = TrPlural("+%d coins", "+%d coins", lastPrize);
    RefreshDisplay();
}

void SpinWheel::Back() {
    CustomAnalytics::logLevelStarted("Back", kScreen);
    std::string to = runtime().global<SpinWheelOrigin>().scene;
    // An origin that is empty, is the wheel itself or has a negative build index gives way to
    // backScene; returning to the wheel's own scene would trap the player here.
    if (to.empty() || to == kSceneName || runtime().buildIndexOf(to) < 0) to = backScene;
    runtime().LoadScene(to);
}

SKY_REGISTER_COMPONENT(SpinWheel);
SKY_OPERATION(SpinWheel, Spin);
SKY_OPERATION(SpinWheel, Back);

}  // namespace skyshift
