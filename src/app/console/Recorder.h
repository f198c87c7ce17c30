#pragma once
// Replays: writes every command that changes a run (taps, pointer events, controls, clock moves,
// loads, store and field writes, the QA commands), each at the frame it takes effect in, as a
// console script. Its first line (`run ...`) holds the version, seed, start clock, garage and
// frame rate; the store the run started from follows it, key by key; `frames N` fills the frames
// between inputs; input commands of one frame share a line (joined by " ; "); the last line asks
// for the state digest. Running the script gives the same run, frame for frame.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/console/Console.h"
#include "platform/store/PreferenceStore.h"

namespace skyshift::console {

class Recorder {
public:
    // Opens the file for writing; false with the reason.
    bool Open(const std::filesystem::path& file, std::string* error);
    // Writes the header and starts listening to the console. `startStore`: the keys the store held
    // when the run began, before anything ran (GameHost::startStore()); the script lists them, so a
    // replay starts from the same store. None: a fresh store.
    void Attach(Console& console, const std::vector<sky::PreferenceStore::Entry>& startStore);
    // Ends the script at the console's current frame with a `state` line. Input given for a frame
    // that never ran (the run ended first) is left out, as a comment.
    void Finish();
    // A command as a script line (with the commands that share its frame).
    static std::string Line(const Command& c);
    // A `store` line: one key of the starting store.
    static std::string StoreLine(const sky::PreferenceStore::Entry& e);

private:
    void Write(const Command& c, std::uint64_t frame, bool ranFrame);
    void Flush();                       // writes the frame being gathered
    void FillTo(std::uint64_t frames);  // `frames N` up to that many frames run
    std::ofstream out_;
    Console* console_ = nullptr;
    std::uint64_t done_ = 0;  // frames the script runs so far
    std::uint64_t gatheredFrame_ = 0;
    std::vector<std::string> gathered_;  // input of frame `gatheredFrame_`, not written yet
    bool finished_ = false;
};

}  // namespace skyshift::console
