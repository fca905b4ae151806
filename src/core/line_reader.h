#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/files.h"

namespace tabrino {

// Reads text lines by the CR rule: a line runs up to the next CR, which is not
// part of it; an LF directly after that CR is skipped; an LF anywhere else is
// data; the last line counts even without a line end; an empty file has no lines.
//
// Lines are handed out as views into one reused buffer, valid until the next read.
// The buffer grows only for a line longer than itself.
class LineReader {
public:
    static constexpr std::size_t kDefaultBuffer = 256 * 1024;

    explicit LineReader(FileHandle file, std::size_t buffer_size = kDefaultBuffer);
    // Reads from memory; for tests and for callers that already hold the text.
    static LineReader from_text(std::string_view text);

    // True when no further line (or byte) can be read. Inline for the common
    // case of buffered bytes: the record loop asks once per record.
    bool at_end() {
        if (!skip_lf_ && begin_ < end_)
            return false;
        return at_end_slow();
    }
    // The next line, or false at the end of the source.
    bool next_line(std::string_view& line);
    // Up to n raw bytes, ignoring line ends; fewer only at the end. False at the end.
    bool next_bytes(std::size_t n, std::string_view& bytes) {
        // Byte reads never skip an LF: only a line read makes one pending.
        skip_lf_ = false;
        if (end_ - begin_ >= n && n > 0) {
            bytes = std::string_view(buf_.data() + begin_, n);
            begin_ += n;
            consumed_ += n;
            return true;
        }
        return next_bytes_slow(n, bytes);
    }

    // Bytes taken from the source so far, for progress displays.
    std::uint64_t position() const { return consumed_; }
    // The description of a read failure, empty when none happened. A failed read
    // ends the source, so a run cannot spin on a broken file.
    const std::string& error() const { return error_; }
    std::string close() { return file_.close(); }

private:
    LineReader() = default;
    bool at_end_slow();
    bool next_bytes_slow(std::size_t n, std::string_view& bytes);
    // Makes more bytes available after begin_; false when the source has none.
    bool fill();

    FileHandle file_;
    std::vector<char> buf_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    bool skip_lf_ = false;
    std::uint64_t consumed_ = 0;
    std::string error_;
    bool in_memory_ = false;
};

// True when a text's start was written with LF line ends: it holds a line feed
// and no carriage return.
inline bool lf_only_line_ends(std::string_view head) {
    return head.find('\r') == std::string_view::npos && head.find('\n') != std::string_view::npos;
}

} // namespace tabrino
