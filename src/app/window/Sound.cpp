/*
 * Turns catalogue clips into sample buffers and mixes them on SDL's audio thread. Attach's sink
 * and Play take a clip, synthesise its buffer if the cache has none, and queue a voice that reads
 * it. The callback adds the queued voices together and drops those that have ended. The mutex
 * guards the voice list; the flags and volumes are atomics, while the cache has no lock, so the
 * sink and Play must run on one thread.
 */
#include "app/window/Sound.h"

#include <SDL.h>

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <random>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Runtime.h"

namespace skyshift::window {

using namespace sky;

namespace {
constexpr int kRate = 44100;

// The generator's seed is fixed, so a clip's noise comes out the same in every run. A length of
// 0.5 s gives 22050 samples; lengths are held to 0.01 to 10 s, which bounds the buffer.
std::vector<float> Synth(const AudioClip& c) {
    const int n = std::max(1, static_cast<int>(std::clamp(c.length, 0.01f, 10.f) * kRate));
    std::vector<float> s(static_cast<std::size_t>(n));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-1.f, 1.f);
    const float f = c.frequency > 0 ? c.frequency : 440.f;
    // t is in seconds and drives pitch; u runs from 0 towards 1 over the clip and drives decay.
    // For "unlock" it also steps the pitch: at u = 0.5 the factor is 1 + 2 * 0.25 = 1.5.
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float u = static_cast<float>(i) / static_cast<float>(n);
        float v = 0;
        if (c.synth == "click" || c.synth == "typing")
            v = noise(rng) * std::exp(-u * 30.f);
        else if (c.synth == "alarm")
            v = (std::fmod(t * f, 1.f) < 0.5f ? 0.5f : -0.5f) *
                (std::fmod(t * 4, 1.f) < 0.5f ? 1.f : 0.f);
        else if (c.synth == "hit")
            v = (0.6f * noise(rng) + 0.4f * std::sin(2 * 3.14159f * 120 * t)) * std::exp(-u * 8);
        else if (c.synth == "explosion")
            v = noise(rng) * std::exp(-u * 4) * (1 - u);
        else if (c.synth == "unlock")
            v = 0.5f * std::sin(2 * 3.14159f * f * (1 + std::floor(u * 4) * 0.25f) * t) * (1 - u);
        else if (c.synth == "engine")
            v = 0.4f * (std::fmod(t * f, 1.f) * 2 - 1);
        else if (c.synth == "noise")
            v = 0.3f * noise(rng);
        else
            v = 0.5f * std::sin(2 * 3.14159f * f * t) * (1 - u);
        s[static_cast<std::size_t>(i)] = v * c.volume;
    }
    return s;
}

// Voices of one clip share its samples, each with its own position, so a sound can overlap itself.
struct Voice {
    std::shared_ptr<std::vector<float>> samples;
    std::size_t pos = 0;
    float volume = 1;
    bool music = false;
};
}  // namespace

struct Sound::Impl {
    SDL_AudioDeviceID dev = 0;
    std::mutex mutex;
    std::vector<Voice> voices;
    std::map<std::string, std::shared_ptr<std::vector<float>>> cache;
    std::atomic<bool> paused{false}, muted{false};
    std::atomic<float> master{1}, effects{1}, music{1};

    static void Callback(void* user, Uint8* stream, int len) {
        auto* self = static_cast<Impl*>(user);
        float* out = reinterpret_cast<float*>(stream);
        const int n = len / static_cast<int>(sizeof(float));
        std::fill(out, out + n, 0.f);
        // Returning before any position moves makes voices resume where they stopped.
        if (self->paused || self->muted) return;
        const float master = self->master, effects = self->effects, music = self->music;
        std::lock_guard<std::mutex> lock(self->mutex);
        for (auto& v : self->voices)
            for (int i = 0; i < n && v.pos < v.samples->size(); ++i)
                out[i] += (*v.samples)[v.pos++] * v.volume * master * (v.music ? music : effects);
        // Erased under the same lock that Play and the sink take to add voices.
        std::erase_if(self->voices, [](const Voice& v) { return v.pos >= v.samples->size(); });
        for (int i = 0; i < n; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
    }
};

Sound::Sound() : impl_(std::make_unique<Impl>()) {}
// The device closes first because its callback uses the Impl, which is freed after this body.
Sound::~Sound() {
    if (impl_->dev) SDL_CloseAudioDevice(impl_->dev);
}

bool Sound::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &Impl::Callback;
    want.userdata = impl_.get();
    // With no changes allowed, SDL converts for the hardware, so the callback can count on mono
    // floats at kRate. A 1024-sample buffer lasts about 23 ms.
    impl_->dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!impl_->dev) return false;
    // SDL opens devices paused; this starts the callback.
    SDL_PauseAudioDevice(impl_->dev, 0);
    return true;
}

void Sound::SetVolumes(float master, float effects, float music) {
    impl_->master = std::clamp(master, 0.f, 1.f);
    impl_->effects = std::clamp(effects, 0.f, 1.f);
    impl_->music = std::clamp(music, 0.f, 1.f);
}

void Sound::SetMuted(bool muted) {
    impl_->muted = muted;
}

void Sound::Attach(Runtime& rt) {
    Impl* impl = impl_.get();
    // The sink keeps a raw pointer to the Impl, so it must not be called once this Sound is gone.
    rt.global<Audio::State>().sink = [impl](const Audio::Event& e, const AudioClip* clip, float v) {
        if (!clip || !impl->dev || e.what == "stop") return;
        auto& s = impl->cache[clip->name];
        if (!s) s = std::make_shared<std::vector<float>>(Synth(*clip));
        // Locked only after synthesis, so the callback never waits for a buffer to be made.
        std::lock_guard<std::mutex> lock(impl->mutex);
        // With 24 voices queued a new sound is dropped. "play" events follow the music volume,
        // other events the effects volume.
        if (impl->voices.size() < 24) impl->voices.push_back({s, 0, v, e.what == "play"});
    };
}

void Sound::Update(Runtime& rt) {
    impl_->paused = rt.global<Audio::State>().paused;
}

void Sound::Play(Runtime& rt, const std::string& name, float volume) {
    if (!impl_->dev) return;
    const auto clip = rt.assets().Find<AudioClip>(name);
    if (!clip) return;
    auto& s = impl_->cache[clip->name];
    if (!s) s = std::make_shared<std::vector<float>>(Synth(*clip));
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->voices.size() < 24) impl_->voices.push_back({s, 0, volume, false});
}

}  // namespace skyshift::window
