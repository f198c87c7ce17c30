#include "platform/core/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sky {
namespace {

std::string Reason(int err) {
    switch (err) {
        case ENOENT:
            return "no such file";
        case EACCES:
        case EPERM:
            return "permission denied";
        case EISDIR:
            return "it is a directory";
        case ENOTDIR:
            return "a part of its path is not a directory";
        default:
            return std::strerror(err);
    }
}

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

bool ReadTextFile(const std::filesystem::path& file, std::string* text, std::string* error,
                  std::uintmax_t maxBytes) {
    text->clear();
    auto fail = [&](const std::string& reason) {
        text->clear();
        if (error) *error = file.string() + ": cannot be read (" + reason + ")";
        return false;
    };
    // Non-blocking, so that a named pipe in an asset's place is refused instead of waiting for a
    // writer; it changes nothing for a regular file.
    Fd in{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (in.fd < 0) return fail(Reason(errno));
    struct stat st {};
    if (::fstat(in.fd, &st) != 0) return fail(Reason(errno));
    if (S_ISDIR(st.st_mode)) return fail(Reason(EISDIR));
    if (!S_ISREG(st.st_mode)) return fail("it is not a regular file");
    const auto tooLarge = [&] {
        return fail("it is larger than " + std::to_string(maxBytes) +
                    " bytes, the most a text "
                    "file may hold");
    };
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return tooLarge();

    // The size is a hint: the file may change while it is read, so the limit is checked again.
    text->reserve(static_cast<std::size_t>(st.st_size));
    char buf[64 * 1024];
    for (;;) {
        ssize_t n = ::read(in.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(Reason(errno));
        }
        if (n == 0) break;
        if (text->size() + static_cast<std::size_t>(n) > maxBytes) return tooLarge();
        text->append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace sky
