/*
 * Works out the game's own folders from the environment and the password database, and creates
 * folders and files that only the account can read. DataDir, ConfigDir and StateDir share XdgDir,
 * which asks Home only when its variable gives no absolute path; an empty path means no folder and
 * goes straight back to the caller. WriteFileAtomically builds on MakePrivateDirs for the folder
 * and OpenPrivate for the temporary file.
 */
#include "platform/core/Paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sky::paths {

namespace fs = std::filesystem;

namespace {

fs::path Absolute(const char* value) {
    if (value == nullptr || value[0] != '/') return {};
    return value;
}

// With HOME=/home/player and XDG_DATA_HOME unset, DataDir gives
// /home/player/.local/share/skyshift; with XDG_DATA_HOME=/data it gives /data/skyshift and Home is
// not asked.
fs::path XdgDir(const char* var, const char* underHome) {
    fs::path base = Absolute(std::getenv(var));
    if (base.empty()) {
        const fs::path home = Home();
        if (home.empty()) return {};
        base = home / underHome;
    }
    return base / "skyshift";
}

}  // namespace

fs::path Home() {
    if (fs::path h = Absolute(std::getenv("HOME")); !h.empty()) return h;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit, and 16384 is the start then. Each ERANGE
    // doubles the buffer up to 1 MiB, six doublings from 16384; the call made with that size is
    // the last.
    std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    while (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == ERANGE &&
           buf.size() < (1u << 20))
        buf.resize(buf.size() * 2);
    // pw_dir points into buf, so it is copied into a path before the buffer goes.
    if (found != nullptr) return Absolute(found->pw_dir);
    return {};
}

fs::path DataDir() {
    return XdgDir("XDG_DATA_HOME", ".local/share");
}
fs::path ConfigDir() {
    return XdgDir("XDG_CONFIG_HOME", ".config");
}
fs::path StateDir() {
    return XdgDir("XDG_STATE_HOME", ".local/state");
}

bool MakePrivateDirs(const fs::path& dir, std::string* error) {
    fs::path at;
    for (const auto& part : dir) {
        at /= part;
        if (::mkdir(at.c_str(), 0700) == 0) {
            ::chmod(at.c_str(), 0700);  // the umask may have taken the owner's bits
        } else if (errno != EEXIST) {
            if (error) *error = "cannot create " + at.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

int OpenPrivate(const fs::path& file, int flags) {
    const int fd = ::open(file.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    // The mode given to open counts only for a file it creates, and the umask may cut it, so the
    // mode is checked on the open descriptor.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) != 0600)
        ::fchmod(fd, 0600);
    return fd;
}

bool PreparePrivateFile(const fs::path& file, std::string* error) {
    const int fd = OpenPrivate(file, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0) {
        if (error) *error = "cannot write " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    return true;
}

bool WriteFileAtomically(const fs::path& file, std::string_view content, std::string* error) {
    // A link is followed, so the file it names is replaced and the link stays.
    std::error_code ec;
    fs::path target = file;
    if (fs::is_symlink(file, ec)) {
        const fs::path resolved = fs::canonical(file, ec);
        if (!ec) target = resolved;
    }
    const fs::path dir = target.parent_path();
    if (!dir.empty() && !MakePrivateDirs(dir, error)) return false;
    auto fail = [&](const std::string& what, int err) {
        if (error) *error = what + ": " + std::strerror(err);
        return false;
    };
    // A temporary name of this process beside the file: rename(2) within one folder is atomic.
    fs::path fresh;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        fresh =
            target.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        // O_EXCL refuses a name that exists, such as a leftover of an earlier process with the
        // same id; the next attempt number is tried then.
        fd = OpenPrivate(fresh, O_WRONLY | O_CREAT | O_EXCL);
        if (fd < 0 && errno != EEXIST) return fail("cannot write " + fresh.string(), errno);
    }
    if (fd < 0) return fail("cannot write beside " + target.string(), EEXIST);
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes nothing sets no errno; it is reported as a full disk instead of
            // being repeated forever.
            const int e = n < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(fresh.c_str());
            return fail("cannot write " + fresh.string(), e);
        }
        done += static_cast<std::size_t>(n);
    }
    // The content has to be on the disk before the rename, or a power cut could leave the final
    // name on an incomplete file.
    if (::fsync(fd) != 0) {
        // Saved first, because close and unlink may overwrite errno.
        const int e = errno;
        ::close(fd);
        ::unlink(fresh.c_str());
        return fail("cannot write " + fresh.string() + " to the disk", e);
    }
    ::close(fd);
    if (::rename(fresh.c_str(), target.c_str()) != 0) {
        const int e = errno;
        ::unlink(fresh.c_str());
        return fail("cannot replace " + target.string(), e);
    }
    // The new name itself reaches the disk with its folder.
    const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace sky::paths
