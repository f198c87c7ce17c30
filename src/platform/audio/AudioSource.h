#pragma once
// Sound sources and the global audio pause. What plays is recorded by the audio backend: the
// window's backend makes it heard, the headless one keeps a list that tests read.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Object.h"

namespace sky {

class Runtime;

// The global switch and the record of what played.
class Audio {
public:
    struct Event {
        std::string what;  // "play", "stop", "oneshot", "at-point"
        std::string clip;
        std::string source;  // object path
        double time;
    };
    static bool paused();
    static void SetPaused(bool paused);
    static float volume();
    static void SetVolume(float v);  // 0..1

    // Per-Runtime state (Runtime::global<Audio::State>()).
    struct State {
        bool paused = false;
        float volume = 1.f;
        std::vector<Event> events;
        // The window's backend listens here to make sound.
        std::function<void(const Event&, const AudioClip*, float volume)> sink;
    };
    static State& state();
    static void Record(const std::string& what, const AudioClip* clip, const std::string& source,
                       float volume);
};

class AudioSource : public Component {
    SKY_COMPONENT(AudioSource)
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.f;
    bool loop = false;
    bool playOnAwake = false;

    void Play();
    void Stop();
    void Pause() { playing_ = false; }
    bool isPlaying() const;
    void PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale = 1.f);
    static void PlayClipAtPoint(const std::shared_ptr<AudioClip>& c, const Vec3& position,
                                float volume = 1.f);

    void OnEnable() override {
        if (playOnAwake && !started()) Play();
    }
    void Update() override;
    void fields(FieldVisitor& v) override {
        v.field("clip", clip);
        v.field("volume", volume);
        v.field("loop", loop);
        v.field("playOnAwake", playOnAwake);
        v.state("playing", playing_);
    }

private:
    bool playing_ = false;
    double played_ = 0;  // seconds of this play heard so far
};

}  // namespace sky
