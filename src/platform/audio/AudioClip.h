#pragma once
// A sound, synthesised from its description in assets/catalog.json (no sound files ship).
#include <string>

#include "platform/core/Asset.h"

namespace sky {

class AudioClip : public Asset {
public:
    static constexpr const char* kSynths[] = {"click",  "typing", "alarm", "hit",  "explosion",
                                              "unlock", "engine", "tone",  "noise"};
    std::string synth = "tone";
    float length = 0.2f;    // seconds
    float frequency = 440;  // Hz, where the synth uses one
    float volume = 1.f;
};

}  // namespace sky
