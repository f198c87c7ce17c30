#pragma once
// The console's command language: one command a line, '#' starts a comment.
#include <optional>
#include <string>
#include <vector>

namespace skyshift::console {

struct Command {
    std::string name;               // "wait", "tap", "pref", ...
    std::vector<std::string> args;  // the words after it
    int line = 0;
    // Input commands written on the same line after " ; ": they take effect in the same frame.
    std::vector<Command> together = {};
};

class Console;

// One console command: the table of them (Commands.cpp) is the only place a command is defined;
// the parser, the console's run and docs/console.md's table all follow it.
struct CommandInfo {
    const char* name;
    // The forms after the name, " | " between them, as docs/console.md lists them.
    const char* usage;
    // Gives input to one frame: takes effect in the next frame, and may share a line.
    bool input;
    // Checks the arguments (and normalises them: text values keep their spaces); false: usage.
    // `text` is the whole line, comment removed.
    bool (*parse)(Command& c, const std::string& text);
    bool (Console::*run)(const Command& c);
};

// Every command the console knows, in the order docs/console.md lists them.
const std::vector<CommandInfo>& Commands();
// Null when there is no such command.
const CommandInfo* FindCommand(const std::string& name);

// The commands that give input to one frame (and so may share a line, joined by " ; ").
bool IsFrameInput(const std::string& name);

// Parses one line, with the input commands joined to it by " ; ". Empty lines and comments give
// nullopt with no error; a line whose command is unknown, or whose arguments do not fit the
// command, gives nullopt and sets *error.
std::optional<Command> ParseLine(const std::string& text, int line, std::string* error);

// "+3", "-48", "2.5": hours for the clock command; false when not a number.
bool ParseNumber(const std::string& s, double* out);
bool ParseInt(const std::string& s, long long* out);
// "2026-12-23T10:00:00" as a local date-time; false when malformed.
// Bytes as lower-case hexadecimal, two digits each ("\xff" is "ff"), and back (false when `hex` is
// not that form).
std::string HexBytes(const std::string& bytes);
bool FromHexBytes(const std::string& hex, std::string* bytes);
bool ParseDateTime(const std::string& s, int* y, int* mo, int* d, int* h, int* mi, int* sec);

}  // namespace skyshift::console
