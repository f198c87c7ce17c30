#include "app/console/Recorder.h"

#include <nlohmann/json.hpp>

#include "platform/core/Paths.h"
#include "platform/core/Utf8.h"

namespace skyshift::console {

bool Recorder::Open(const std::filesystem::path& file, std::string* error) {
    // A recording holds the player's keys: only the player may read it.
    if (!sky::paths::PreparePrivateFile(file, error)) return false;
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
    for (const auto& t : c.together) s += " ; " + Line(t);
    return s;
}

std::string Recorder::StoreLine(const sky::PreferenceStore::Entry& e) {
    // A key or text that is not UTF-8 cannot be a JSON string: it is written as its bytes in
    // hexadecimal ("keyBytes", "textBytes"), so the replay starts from exactly that store.
    nlohmann::ordered_json j;
    if (sky::IsUtf8(e.key))
        j["key"] = e.key;
    else
        j["keyBytes"] = HexBytes(e.key);
    switch (e.type) {
        case sky::PreferenceStore::Type::Int:
            j["int"] = e.i;
            break;
        case sky::PreferenceStore::Type::Float:
            j["float"] = static_cast<double>(e.f);
            break;
        default:
            if (sky::IsUtf8(e.s))
                j["text"] = e.s;
            else
                j["textBytes"] = HexBytes(e.s);
            break;
    }
    // '#' starts a comment in a script; in JSON it can only stand inside a string, where an
    // escape says the same.
    std::string text = j.dump();
    std::string out;
    for (char ch : text) out += ch == '#' ? std::string("\\u0023") : std::string(1, ch);
    return "store " + out;
}

void Recorder::Attach(Console& console,
                      const std::vector<sky::PreferenceStore::Entry>& startStore) {
    console_ = &console;
    done_ = console.frame();
    const bool fresh = startStore.empty();
    out_ << "# A recorded run of skyshift. Replay it with: skyshift sim --script THIS_FILE"
         << (fresh ? " (a fresh store: leave out --store or name a new file)"
                   : " (leave out --store: the replay starts from the store listed below)")
         << "\n"
         << "# The run line sets up the replay as the recording was; the last line prints the "
            "state\n"
         << "# digest, to compare with the recording's own.\n";
    std::string run = "run";
    for (const auto& [k, v] : console.RunSettings())
        if (!v.empty()) run += " " + k + "=" + v;
    run += fresh ? " store=fresh" : " store=listed";
    out_ << run << "\n";
    for (const auto& e : startStore) out_ << StoreLine(e) << "\n";
    out_.flush();
    console.onInput = [this](const Command& c, std::uint64_t frame, bool ranFrame) {
        Write(c, frame, ranFrame);
    };
}

void Recorder::FillTo(std::uint64_t frames) {
    if (frames > done_) out_ << "frames " << (frames - done_) << "\n";
    done_ = std::max(done_, frames);
}

void Recorder::Flush() {
    if (gathered_.empty()) return;
    FillTo(gatheredFrame_ - 1);
    std::string line = gathered_.front();
    for (std::size_t k = 1; k < gathered_.size(); ++k) line += " ; " + gathered_[k];
    out_ << line << "\n";
    done_ = gatheredFrame_;
    gathered_.clear();
}

void Recorder::Write(const Command& c, std::uint64_t frame, bool ranFrame) {
    if (finished_) return;
    if (!ranFrame) {
        // Acts between frames, before `frame`: written before that frame's input line.
        if (gathered_.empty() || gatheredFrame_ != frame) Flush();
        FillTo(frame - 1);
        out_ << Line(c) << "\n";
        return;
    }
    // Input for `frame`: gathered with the rest of that frame's input into one line.
    if (!gathered_.empty() && gatheredFrame_ != frame) Flush();
    gatheredFrame_ = frame;
    gathered_.push_back(Line(c));
}

void Recorder::Finish() {
    if (finished_ || !console_) return;
    if (!gathered_.empty() && gatheredFrame_ > console_->frame()) {
        // Input for a frame the run never stepped (a window closed between its frames, the mouse
        // on its way to the close button): it changed nothing, so a replay must not run it, nor
        // the frame it would take. Kept as a comment, for whoever reads the script.
        std::string line = gathered_.front();
        for (std::size_t k = 1; k < gathered_.size(); ++k) line += " ; " + gathered_[k];
        FillTo(console_->frame());
        out_ << "# given after the last frame, so never run: " << line << "\n";
        gathered_.clear();
    }
    Flush();
    FillTo(console_->frame());
    out_ << "state\n";
    out_.flush();
    finished_ = true;
    console_->onInput = nullptr;
}

}  // namespace skyshift::console
