#pragma once
// Replays: writes every command that changes a run (taps, pointer events, controls, clock moves,
// loads, store and field writes, the QA commands), each at the frame it takes effect in, as a
// console script. Its first line (`run ...`) holds the version, seed, start clock, garage and
// frame rate; `frames N` fills the frames between inputs; the last line asks for the state digest.
// Running the script gives the same run, frame for frame.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/console/Console.h"

namespace skyshift::console {

class Recorder {
public:
    // Opens the file for writing; false with the reason.
    bool Open(const std::filesystem::path& file, std::string* error);
    // Writes the header and starts listening to the console. `freshStore`: the run began with
    // an empty store (a replay must too).
    void Attach(Console& console, bool freshStore);
    // Ends the script at the console's current frame with a `state` line.
    void Finish();
    // A command as a script line.
    static std::string Line(const Command& c);

private:
    void Write(const Command& c, std::uint64_t frame, bool ranFrame);
    std::ofstream out_;
    Console* console_ = nullptr;
    std::uint64_t done_ = 0;  // frames the script runs so far
    bool finished_ = false;
};

}  // namespace skyshift::console
