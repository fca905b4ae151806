#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tabrino {

// A plain POSIX file descriptor with move-only ownership. Both readers and
// writers sit on it so that standard input and output work like any file.
class FileHandle {
public:
    FileHandle() = default;
    FileHandle(int fd, bool owned) : fd_(fd), owned_(owned) {}
    FileHandle(FileHandle&& o) noexcept : fd_(o.fd_), owned_(o.owned_) { o.fd_ = -1; }
    FileHandle& operator=(FileHandle&& o) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Closes the descriptor; returns an error description or an empty text.
    std::string close();

private:
    int fd_ = -1;
    bool owned_ = false;
};

// Opens an existing regular file for reading. A folder or anything that cannot
// be read is refused with a description in `error`.
std::optional<FileHandle> open_for_reading(const std::string& path, std::string& error);
// Opens a file for appending, creating it when it does not exist.
std::optional<FileHandle> open_for_appending(const std::string& path, std::string& error);
FileHandle standard_input();
FileHandle standard_output();

// Length of an existing file, without opening it; nothing when it does not exist,
// cannot be examined or is a folder (whose size says nothing of its contents, and
// which no run can write).
std::optional<std::uint64_t> file_length(const std::string& path);

// True when both paths name one existing file (same device and inode), whatever
// the spelling: relative or absolute, "..", symbolic or hard links.
bool same_existing_file(const std::string& a, const std::string& b);

// A named pipe, a device or a socket: a file that is read as it comes, cannot be
// read twice, and whose opening may wait.
bool is_special_file(const std::string& path);

// True when the open descriptor (standard input or output) and the named file
// are one regular file, as when the shell redirects a stream from or to the very
// file named on the command line: reading it while appending to it never ends.
bool stream_is_file(int fd, const std::string& path);
// True when standard input and standard output are one regular file.
bool streams_are_one_file();

// The text of errno as a sentence part, e.g. "No space left on device".
std::string system_error_text(int err);

} // namespace tabrino
