#include "app/console/Recorder.h"

namespace skyshift::console {

bool Recorder::Open(const std::filesystem::path& file, std::string* error) {
    out_.open(file, std::ios::out | std::ios::trunc);
    if (!out_) {
        if (error) *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

std::string Recorder::Line(const Command& c) {
    std::string s = c.name;
    for (const auto& a : c.args) s += " " + a;
    return s;
}

void Recorder::Attach(Console& console, bool freshStore) {
    console_ = &console;
    done_ = console.frame();
    out_ << "# A recorded run of skyshift. Replay it with: skyshift sim --script THIS_FILE"
         << (freshStore ? " (a fresh store: leave out --store or name a new file)" : "") << "\n"
         << "# The run line sets up the replay as the recording was; the last line prints the "
            "state\n"
         << "# digest, to compare with the recording's own.\n";
    std::string run = "run";
    for (const auto& [k, v] : console.RunSettings())
        if (!v.empty()) run += " " + k + "=" + v;
    run += freshStore ? " store=fresh" : " store=kept";
    out_ << run << "\n";
    out_.flush();
    console.onInput = [this](const Command& c, std::uint64_t frame, bool ranFrame) {
        Write(c, frame, ranFrame);
    };
}

void Recorder::Write(const Command& c, std::uint64_t frame, bool ranFrame) {
    if (finished_) return;
    // The command takes effect in `frame`; the frames before it are plain ones.
    const std::uint64_t before = frame - 1;
    if (before > done_) out_ << "frames " << (before - done_) << "\n";
    out_ << Line(c) << "\n";
    done_ = ranFrame ? frame : before;
}

void Recorder::Finish() {
    if (finished_ || !console_) return;
    const std::uint64_t now = console_->frame();
    if (now > done_) out_ << "frames " << (now - done_) << "\n";
    done_ = now;
    out_ << "state\n";
    out_.flush();
    finished_ = true;
    console_->onInput = nullptr;
}

}  // namespace skyshift::console
