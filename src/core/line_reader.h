#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/default_init_allocator.h"
#include "core/files.h"
#include "core/text_format.h"

namespace tabrino {

// Reads text lines by the CR rule: a line runs up to the next CR, which is not
// part of it; an LF directly after that CR is skipped; an LF anywhere else is
// data; the last line counts even without a line end; an empty file has no lines.
// A text read by LF line ends runs up to the next LF instead, a CR just before it
// belonging to the line end. A byte-order mark is not text; UTF-16 is read as
// UTF-8.
//
// Lines are handed out as views into one reused buffer, valid until the next read.
// The buffer grows only for a line longer than itself.
// The longest line (or record of several lines) a run takes: past it the run
// ends with a message naming the line, where it would otherwise grow until the
// memory runs out. Widths and lengths that would make a longer record are refused.
inline constexpr std::size_t kMaxLineBytes = std::size_t{1} << 30;
// The limit in force: kMaxLineBytes, or the smaller TABRINO_MAX_LINE_BYTES of the
// environment, not below the reader's buffer (a test reaches the limit with a
// few hundred KiB).
std::size_t max_line_bytes();
// "Line 3 of the source is longer than ..." for a line past the limit, and the
// message for a record, made of several lines, that is.
std::string line_too_long(std::uint64_t line_number);
std::string record_too_long(std::uint64_t line_number);

class LineReader {
public:
    static constexpr std::size_t kDefaultBuffer = 256 * 1024;
    // For the small files a method reads whole before its run: spec files, the
    // format list, a source's first record.
    static constexpr std::size_t kSmallFileBuffer = 64 * 1024;

    explicit LineReader(FileHandle file, std::size_t buffer_size = kDefaultBuffer);
    LineReader(LineReader&&) noexcept;
    LineReader& operator=(LineReader&&) noexcept;
    ~LineReader();
    // Reads from memory; for tests and for callers that already hold the text.
    static LineReader from_text(std::string_view text);

    // Looks at the start of the source (nothing is consumed), decides its text by
    // it and the choice, and reads by that text from then on. Before the first read.
    const TextFormat& detect(TextChoice choice = {});
    // Reads by a text decided elsewhere. Before the first read.
    void use_format(const TextFormat& format);
    const TextFormat& format() const { return format_; }

    // True when no further line (or byte) can be read. Inline for the common
    // case of buffered bytes: the record loop asks once per record.
    bool at_end() {
        // After a CR line the LF that may follow is taken here; with a byte
        // beyond it in the buffer the answer needs no read.
        if (skip_lf_ && end_ - begin_ >= 2) {
            if (buf_[begin_] == '\n') {
                ++begin_;
                ++consumed_;
            }
            skip_lf_ = false;
            return false;
        }
        if (!skip_lf_ && begin_ < end_)
            return false;
        return at_end_slow();
    }
    // The next line, or false at the end of the source.
    bool next_line(std::string_view& line) {
        // The common case inline: a line whole in the buffer.
        if (next_buffered_line(line))
            return true;
        return lf_ ? next_lf_line(line) : next_cr_line(line);
    }
    // The next line when it lies whole in the buffer, ended by its line end:
    // no read, no wait, no failure. False, with nothing taken, otherwise; the
    // line is then next_line()'s to read.
    bool next_buffered_line(std::string_view& line) {
        if (begin_ == end_)
            return false;
        const char* const base = buf_.data();
        std::size_t from = begin_;
        if (lf_) {
            const void* lf = std::memchr(base + from, '\n', end_ - from);
            if (lf == nullptr)
                return false;
            take_lf_line(static_cast<std::size_t>(static_cast<const char*>(lf) - base), line);
            return true;
        }
        // The LF that may follow the last CR is decided by the byte after it.
        if (skip_lf_) {
            if (end_ - from < 2)
                return false;
            from += base[from] == '\n' ? 1 : 0;
        }
        const void* cr = std::memchr(base + from, '\r', end_ - from);
        if (cr == nullptr)
            return false;
        consumed_ += from - begin_;
        begin_ = from;
        take_cr_line(static_cast<std::size_t>(static_cast<const char*>(cr) - base), line);
        return true;
    }
    // The whole lines lying in the buffer, each with its line end (by the CR
    // rule the LF after a CR too, when it is there), for a method that converts
    // many lines in one pass; empty when no line lies whole in it. An LF still
    // pending after the last CR line is taken first. take_lines() then says how
    // much of them was used.
    std::string_view buffered_lines();
    // Takes the first `bytes` bytes of what buffered_lines() gave: `lines`
    // whole lines, ending with a line end.
    void take_lines(std::size_t bytes, std::uint64_t lines);
    // What ended the line just read, for joining it with the next: CR LF by the
    // CR rule; by LF line ends the LF or CR LF that stood there.
    std::string_view line_end() const { return line_end_; }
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
    // The bytes lying in the buffer, line ends and all, for a method that
    // converts many pieces of bytes in one pass; take_bytes() then says how
    // many it used.
    std::string_view buffered_bytes() {
        // Byte reads never skip an LF: only a line read makes one pending.
        skip_lf_ = false;
        return {buf_.data() + begin_, end_ - begin_};
    }
    void take_bytes(std::size_t n) {
        begin_ += n;
        consumed_ += n;
    }
    // Up to n characters of UTF-8 text (a byte that is not part of a sequence
    // counts as one), never cutting a sequence; fewer only at the end.
    bool next_chars(std::size_t n, std::string_view& bytes);

    // Bytes taken from the source so far, for progress displays (for UTF-16, the
    // bytes read from the file).
    std::uint64_t position() const { return utf16_ ? raw_read_ : consumed_; }
    // The description of a read failure, empty when none happened. A failed read
    // ends the source, so a run cannot spin on a broken file; so does a line
    // longer than max_line_bytes().
    const std::string& error() const { return error_; }
    // True when a read that waited for more input gave up for a stop asked for
    // from outside (Ctrl-C): the source ends there, and no record is lost.
    bool interrupted() const { return interrupted_; }
    // True once a read was refused because the source was cut short: a stop
    // asked for from outside ended the waiting, or a line was past the limit.
    // What a method was building from it is not a whole record.
    bool cut_short() const { return cut_; }
    // Ends the source for a record, made of several lines, that grew past the
    // limit: error() says so, and cut_short() is true.
    void end_record_too_long() {
        error_ = record_too_long(lines_);
        cut_ = true;
        eof_ = true;
        begin_ = end_;
    }
    // The number of the last line read, counting from 1.
    std::uint64_t line_number() const { return lines_; }
    std::string close();

private:
    struct Ahead;
    LineReader();
    // A regular file read ahead on a second thread: the next buffer's worth is
    // read while this one is converted, and the buffers change places.
    bool fill_ahead();
    void move_tail_to_front();
    // Makes room after end_ when the buffer is full (a line longer than it).
    void grow_if_full();
    bool next_cr_line(std::string_view& line);
    bool next_lf_line(std::string_view& line);
    bool at_end_slow();
    // The line from begin_ to the CR at `at`; the LF after it is taken later.
    void take_cr_line(std::size_t at, std::string_view& line) {
        line = std::string_view(buf_.data() + begin_, at - begin_);
        consumed_ += at + 1 - begin_;
        begin_ = at + 1;
        skip_lf_ = true;
        ++lines_;
    }
    // The line from begin_ to the LF at `at`, a CR before it part of the line end.
    void take_lf_line(std::size_t at, std::string_view& line) {
        const char* const base = buf_.data();
        const bool crlf = at > begin_ && base[at - 1] == '\r';
        line = std::string_view(base + begin_, at - begin_ - (crlf ? 1 : 0));
        line_end_ = crlf ? std::string_view("\r\n") : std::string_view("\n");
        consumed_ += at + 1 - begin_;
        begin_ = at + 1;
        ++lines_;
    }
    bool next_bytes_slow(std::size_t n, std::string_view& bytes);
    // Makes more bytes available after begin_; false when the source has none.
    bool fill();
    // Reads raw bytes of the file after end_; false at its end or on a failure.
    bool read_raw(char* to, std::size_t room, std::size_t& got);
    bool fill_utf16();
    // The line in hand has grown past the limit: the source ends with its message.
    bool too_long();
    // The answer to a read that found no more: after a stop from outside, the
    // source was cut short rather than ended.
    bool refused() {
        cut_ = cut_ || interrupted_;
        return false;
    }

    // First, so that an assignment ends the old thread's read before the file is
    // replaced.
    std::unique_ptr<Ahead> ahead_;
    FileHandle file_;
    std::vector<char, DefaultInitAllocator<char>> buf_;
    // A regular file whose reads fill the buffer is worth reading ahead, once
    // its text is decided.
    bool regular_ = false;
    bool text_decided_ = false;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    bool skip_lf_ = false;
    std::uint64_t consumed_ = 0;
    std::string error_;
    TextFormat format_;
    bool lf_ = false;
    bool interrupted_ = false;
    bool cut_ = false;
    std::uint64_t lines_ = 0;
    std::string_view line_end_ = "\r\n";
    // UTF-16: raw bytes read, the decoder, and what it made of the last read.
    bool utf16_ = false;
    std::uint64_t raw_read_ = 0;
    std::vector<char> raw_;
    std::string decoded_;
    Utf16Decoder decoder_{false};
};

// The text of a file, from its start; the choice's defaults when it cannot be read.
TextFormat peek_text(const std::string& path, TextChoice choice = {});

} // namespace tabrino
