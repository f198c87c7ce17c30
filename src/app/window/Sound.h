#pragma once
// SDL audio: the catalogue's sounds are synthesised at first use and mixed in the audio
// callback; the global audio pause silences the mix.
#include <memory>
#include <string>

namespace sky {
class Runtime;
}

namespace skyshift::window {

class Sound {
public:
    Sound();
    ~Sound();
    bool Open();  // false when there is no audio device (the game goes on silently)
    void Attach(sky::Runtime& rt);
    void Update(sky::Runtime& rt);  // per frame: the pause flag
    // The player's volumes, 0..1: the master over everything, effects (one-shots and the
    // window's own sounds) and the music and ambience (sources that play on, as looping ones do).
    void SetVolumes(float master, float effects, float music);
    // Silent while muted (the window lost the focus), whatever the volumes.
    void SetMuted(bool muted);
    // A catalogue sound played now, beside the game's own (the window's effects).
    void Play(sky::Runtime& rt, const std::string& clip, float volume);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace skyshift::window
