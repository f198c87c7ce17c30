#pragma once
// Where the game keeps its files, and how it creates them.
//
// The folders follow the XDG Base Directory rules: $XDG_DATA_HOME, $XDG_CONFIG_HOME and
// $XDG_STATE_HOME when they hold an absolute path (a relative value is ignored), else the
// account's home with .local/share, .config and .local/state. The home is $HOME when it is an
// absolute path, else the one the password database gives the account. With neither there is
// no folder at all: callers keep what they would write in memory for the run and say so, rather
// than fall back to a folder anyone can write to.
//
// Everything the game creates is the player's only: folders 0700 and files 0600, whatever the
// umask says.

#include <filesystem>
#include <string>
#include <string_view>

namespace sky::paths {

// The account's home folder, or empty.
std::filesystem::path Home();

// The game's own folder in each XDG base folder ("skyshift" inside it), or empty.
std::filesystem::path DataDir();
std::filesystem::path ConfigDir();
std::filesystem::path StateDir();

// Creates every missing folder on the way to `dir` with mode 0700. False with `error` set
// (naming the folder) when one cannot be created.
bool MakePrivateDirs(const std::filesystem::path& dir, std::string* error = nullptr);

// open(2) for writing with O_CLOEXEC, creating the file 0600; a regular file it opens is set
// to 0600 too (a pipe or a terminal given by the player is left as it is). Returns the
// descriptor, or -1 with errno set.
int OpenPrivate(const std::filesystem::path& file, int flags);

// Creates or empties `file` as OpenPrivate does, so that a stream opened on it afterwards
// writes to a file only the player can read. False with `error` set when it cannot.
bool PreparePrivateFile(const std::filesystem::path& file, std::string* error = nullptr);

// Replaces `file` with `content` so that a crash or a power cut at any moment leaves either the
// old file or the new one whole: written to a temporary file beside it (0600), flushed to the
// disk, renamed over it, and the folder flushed. A link is followed and kept. False with
// `error` set (naming the file and the reason); the old file is then as it was.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view content,
                         std::string* error = nullptr);

}  // namespace sky::paths
