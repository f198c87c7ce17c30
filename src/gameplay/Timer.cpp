/*
 * Counts the mission time down in Update and reports zero to the controller through TimeOver.
 * Nothing moves until the controller sets levelStarted, nor while Manager says paused, lost or
 * won. The warning then runs beside Update: Indicate and White schedule each other until one of
 * them finds gameOver set.
 */
#include "gameplay/Timer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "gameplay/PT07GamePlay.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "progress/Manager.h"

namespace skyshift {

namespace {
AudioSource& Alarm() {
    Object* o = Find("TimeAlert");
    if (!o) throw MissingReference("the object \"TimeAlert\"");
    return o->Require<AudioSource>("the countdown's alarm");
}
}  // namespace

std::string Timer::Display(float secondsLeft, std::string* minutesOut, std::string* secondsOut) {
    // Whole seconds first, then the split: rounding the remainder alone would show 0:60.
    const long whole = std::max(0L, std::lround(secondsLeft));
    std::string m = fmt::format("{}", whole / 60);
    std::string s = fmt::format("{:02}", whole % 60);
    // Joined before the moves below, which may empty m and s. For 125.4 seconds the parts are
    // \"2\" and \"05\", giving \"2:05\".
    std::string text = m + ":" + s;
    if (minutesOut) *minutesOut = std::move(m);
    if (secondsOut) *secondsOut = std::move(s);
    return text;
}

void Timer::Start() {
    once = false;
}

void Timer::Update() {
    Manager& m = Manager::Instance();
    if (!PT07GamePlay::gamePlayScript->levelStarted || m.pause || m.gameOver || m.levelComplete)
        return;
    timerText.need("timerText")->text = Display(time, &minutes, &seconds);
    time -= Time::deltaTime();
    if (time <= 0) {
        // Raised before the call, so the next Update returns early instead of reporting the same
        // timeout again.
        m.gameOver = true;
        PT07GamePlay::gamePlayScript->TimeOver();
    }
    if (time <= kWarningSeconds && !once) {
        once = true;
        Indicate();
        Alarm().Play();
    }
}

bool Timer::EndBlinkIfLost() {
    if (!Manager::Instance().gameOver) return false;
    Alarm().Stop();
    return true;
}

void Timer::Indicate() {
    timerText.need("timerText")->color = Color::Red();
    // The colour is set before this test, so the text keeps the colour of whichever half noticed
    // the loss.
    if (EndBlinkIfLost()) return;
    Invoke(
        kBlinkSeconds, [this] { White(); }, "White");
}

void Timer::White() {
    timerText.need("timerText")->color = Color::White();
    if (EndBlinkIfLost()) return;
    Invoke(
        kBlinkSeconds, [this] { Indicate(); }, "Indicate");
}

SKY_REGISTER_COMPONENT(Timer);

}  // namespace skyshift
