#pragma once
// The bot's hands in a mission: it reads the scene (its aircraft, the enemies, the battle's
// centre) and works the flying controls a player has: the stick ("Mouse X" roll, "Mouse Y"
// pitch), the turn pad ("Horizontal"), the forward button and the two fire buttons. Each frame it
// asks for at most one control change, as the console gives one input a frame.
#include <optional>
#include <string>
#include <vector>

#include "app/console/Script.h"
#include "platform/core/Runtime.h"

namespace skyshift::bot {

class Pilot {
public:
    // Forget the previous mission: controls released, no target.
    void Reset();
    // The control change for the next frame, or none. `frameDt` is the console's frame time.
    std::optional<console::Command> Step(sky::Runtime& rt, float frameDt);
    // Releases what the pilot holds (before the end panels, or on giving up).
    std::optional<console::Command> Release();
    const std::string& mode() const { return mode_; }

private:
    struct Track {
        sky::Ref<sky::Object> object;
        sky::Vec3 last{0};
        sky::Vec3 velocity{0};
        bool seen = false;
    };
    struct Wish {
        float roll = 0, pitch = 0, turn = 0;
        bool forward = false;
        bool guns = false, missiles = false;
    };
    Track* TrackOf(sky::Object& o);
    void UpdateTracks(float frameDt);
    sky::Object* PickTarget(const sky::Vec3& from);
    std::optional<console::Command> Choose(const Wish& w, std::uint64_t frame, float frameDt);

    std::vector<Track> tracks_;
    std::vector<sky::Object*> enemies_;  // this frame's, never kept across frames
    std::vector<char> aircraft_;         // whether each of them is an aircraft, this frame
    bool AircraftOf(const sky::Object& o) const;
    sky::Ref<sky::Object> me_, battle_;
    sky::Ref<sky::Object> target_;
    float roll_ = 0, pitch_ = 0, turn_ = 0;  // the axes as last set
    bool forward_ = false;
    float sinceGuns_ = 1e9f, sinceMissiles_ = 1e9f;
    std::string mode_ = "idle";
    bool transit_ = false;
    float lastBearing_ = 0;
    bool haveBearing_ = false;
    float bearingRate_ = 0;
    std::uint64_t steps_ = 0;
    int rr_ = 0;  // round robin over the axes
};

}  // namespace skyshift::bot
