#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"

namespace sky {

SKY_REGISTER_COMPONENT(AudioSource);

Audio::State& Audio::state() {
    return Runtime::Current().global<State>();
}
bool Audio::paused() {
    return state().paused;
}
void Audio::SetPaused(bool p) {
    state().paused = p;
}
float Audio::volume() {
    return state().volume;
}
void Audio::SetVolume(float v) {
    state().volume = std::clamp(v, 0.f, 1.f);
}

void Audio::Record(const std::string& what, const AudioClip* clip, const std::string& source,
                   float volume) {
    State& s = state();
    Event e{what, clip ? clip->name : std::string(), source, Time::timeAsDouble()};
    if (s.events.size() > 4096)
        s.events.erase(s.events.begin(), s.events.begin() + 2048);  // keep it bounded
    s.events.push_back(e);
    if (s.sink) s.sink(e, clip, volume * s.volume);
}

void AudioSource::Play() {
    playing_ = true;
    played_ = 0;
    Audio::Record("play", clip.get(), gameObject().path(), volume);
}

void AudioSource::Stop() {
    if (playing_) Audio::Record("stop", clip.get(), gameObject().path(), volume);
    playing_ = false;
}

bool AudioSource::isPlaying() const {
    return playing_ && isActiveAndEnabled();
}

void AudioSource::Update() {
    // A clip that is not looping ends after its length. Sound runs in real time (the time scale
    // does not slow it) and the global pause holds it where it is.
    if (!playing_ || loop || !clip || Audio::paused()) return;
    played_ += Time::unscaledDeltaTime();
    if (played_ >= clip->length) playing_ = false;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float scale) {
    Audio::Record("oneshot", c.get(), gameObject().path(), volume * scale);
}

void AudioSource::PlayClipAtPoint(const std::shared_ptr<AudioClip>& c, const Vec3& p, float v) {
    Audio::Record("at-point", c.get(), fmt::format("({:.1f}, {:.1f}, {:.1f})", p.x, p.y, p.z), v);
}

}  // namespace sky
