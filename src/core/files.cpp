/*
 * Opens, closes and compares files through POSIX calls, and turns errno into text for messages.
 * Both open functions go through open_waiting() and hand back a FileHandle that owns its
 * descriptor; the standard streams get handles that do not. The comparisons work on stat results,
 * so a path that cannot be examined counts as no match.
 */
#include "core/files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/interrupt.h"

namespace tabrino {

FileHandle& FileHandle::operator=(FileHandle&& o) noexcept {
    if (this != &o) {
        close();
        fd_ = o.fd_;
        owned_ = o.owned_;
        // The source gives up the descriptor, so its destructor cannot close it a second time.
        o.fd_ = -1;
    }
    return *this;
}

FileHandle::~FileHandle() { close(); }

std::string FileHandle::close() {
    if (fd_ < 0)
        return {};
    int fd = fd_;
    // Cleared whatever the close returns, so a later call or the destructor finds -1 and does
    // nothing.
    fd_ = -1;
    if (!owned_)
        return {};
    // EINTR is not reported: on Linux the descriptor is already released by then, and closing it
    // again could hit another file opened under the same number.
    if (::close(fd) != 0 && errno != EINTR)
        return system_error_text(errno);
    return {};
}

std::string system_error_text(int err) { return std::strerror(err); }

namespace {
// An open that waits (a named pipe with no writer, or no reader) is given up
// when a stop is asked for from outside, and none is begun after one; any other
// interrupted open is retried.
int open_waiting(const std::string& path, int flags, mode_t mode = 0) {
    for (;;) {
        struct stat st {};
        // Only a named pipe is given up here; after a stop a regular file still opens. The check
        // runs again before each retry.
        if (interrupt_requests() > 0 && ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
            errno = EINTR;
            return -1;
        }
        int fd = ::open(path.c_str(), flags, mode);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}
} // namespace

std::optional<FileHandle> open_for_reading(const std::string& path, std::string& error) {
    int fd = open_waiting(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = system_error_text(errno);
        return std::nullopt;
    }
    struct stat st {};
    // A folder opens without error under O_RDONLY, so its type is checked on the descriptor.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        error = system_error_text(EISDIR);
        return std::nullopt;
    }
    return FileHandle(fd, true);
}

std::optional<FileHandle> open_for_appending(const std::string& path, std::string& error) {
    int fd = open_waiting(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = system_error_text(errno);
        return std::nullopt;
    }
    return FileHandle(fd, true);
}

FileHandle standard_input() { return FileHandle(STDIN_FILENO, false); }
FileHandle standard_output() { return FileHandle(STDOUT_FILENO, false); }

std::optional<std::uint64_t> file_length(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

bool is_special_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

namespace {

bool one_regular_file(const struct stat& a, const struct stat& b) {
    // Inode numbers are unique only within one device, so both must match.
    return S_ISREG(a.st_mode) && S_ISREG(b.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

bool stream_is_file(int fd, const std::string& path) {
    struct stat sf {}, sp {};
    return ::fstat(fd, &sf) == 0 && ::stat(path.c_str(), &sp) == 0 && one_regular_file(sf, sp);
}

bool streams_are_one_file() {
    struct stat si {}, so {};
    return ::fstat(STDIN_FILENO, &si) == 0 && ::fstat(STDOUT_FILENO, &so) == 0 && one_regular_file(si, so);
}

bool same_existing_file(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace tabrino
