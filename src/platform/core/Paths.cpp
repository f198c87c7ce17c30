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
    std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    while (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == ERANGE &&
           buf.size() < (1u << 20))
        buf.resize(buf.size() * 2);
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

}  // namespace sky::paths
