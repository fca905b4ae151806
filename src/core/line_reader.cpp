#include "core/line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "core/interrupt.h"
#include "core/io_thread.h"

namespace tabrino {

// The next buffer's worth of a regular file, read on a second thread into a
// buffer that then changes places with the reader's: the unread tail of the old
// one (a line begun) is copied in front of the new bytes, where room is kept.
struct LineReader::Ahead {
    static constexpr std::size_t kFrontRoom = 64 * 1024;

    Ahead(int file, std::size_t chunk) : fd(file), size(kFrontRoom + chunk), thread([this] { read_job(); }) {}
    ~Ahead() { thread.wait(); }

    void read_job() {
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data() + kFrontRoom, buffer.size() - kFrontRoom);
            if (n >= 0) {
                got = static_cast<std::size_t>(n);
                return;
            }
            if (errno != EINTR) {
                error = errno;
                return;
            }
        }
    }
    // Reads into `buffer`, which is not touched until the read is waited for.
    void start() {
        if (buffer.size() != size) {
            // The first buffer, or one grown for a long line: made to the usual size.
            buffer = {};
            buffer.resize(size);
        }
        got = 0;
        error = 0;
        pos = end = kFrontRoom;
        pending = true;
        thread.start();
    }

    const int fd;
    const std::size_t size;
    std::vector<char, DefaultInitAllocator<char>> buffer;
    // The outcome of the read: bytes read, or the errno that ended it.
    std::size_t got = 0;
    int error = 0;
    // The read bytes not yet handed over: [pos, end) of buffer.
    std::size_t pos = kFrontRoom, end = kFrontRoom;
    bool pending = false;
    IoThread thread;
};

LineReader::LineReader() = default;
LineReader::LineReader(LineReader&&) noexcept = default;
LineReader& LineReader::operator=(LineReader&&) noexcept = default;
// The reading thread ends before the file closes.
LineReader::~LineReader() { ahead_.reset(); }

LineReader::LineReader(FileHandle file, std::size_t buffer_size)
    : file_(std::move(file)), buf_(buffer_size < 16 ? 16 : buffer_size) {
    struct stat st {};
    regular_ = file_.is_open() && ::fstat(file_.fd(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string LineReader::close() {
    ahead_.reset();
    return file_.close();
}

LineReader LineReader::from_text(std::string_view text) {
    LineReader r;
    r.buf_.assign(text.begin(), text.end());
    r.end_ = text.size();
    r.eof_ = true;
    return r;
}

std::size_t max_line_bytes() {
    static const std::size_t limit = [] {
        const char* set = std::getenv("TABRINO_MAX_LINE_BYTES");
        if (set == nullptr)
            return kMaxLineBytes;
        const unsigned long long n = std::strtoull(set, nullptr, 10);
        if (n == 0)
            return kMaxLineBytes;
        // Not below the reader's buffer: a line that fits in it is never measured.
        return std::clamp<std::size_t>(static_cast<std::size_t>(n), LineReader::kDefaultBuffer, kMaxLineBytes);
    }();
    return limit;
}

namespace {
std::string past_the_limit() {
    const std::size_t limit = max_line_bytes();
    return " is longer than " + std::to_string(limit) + " bytes" +
           (limit == kMaxLineBytes ? std::string(" (1 GiB)") : std::string()) +
           ", the most one line or record may hold; the run ends here.";
}
} // namespace

std::string line_too_long(std::uint64_t line_number) {
    return "Line " + std::to_string(line_number) + " of the source" + past_the_limit();
}

std::string record_too_long(std::uint64_t line_number) {
    return "The record that reaches line " + std::to_string(line_number) + " of the source" + past_the_limit();
}

bool LineReader::too_long() {
    error_ = line_too_long(lines_ + 1);
    cut_ = true;
    eof_ = true;
    begin_ = end_;
    return false;
}

bool LineReader::read_raw(char* to, std::size_t room, std::size_t& got) {
    for (;;) {
        // No read that could wait is begun after a stop asked for from outside.
        if (interrupt_requests() > 0) {
            interrupted_ = true;
            return false;
        }
        ssize_t n = ::read(file_.fd(), to, room);
        if (n > 0) {
            got = static_cast<std::size_t>(n);
            raw_read_ += got;
            return true;
        }
        if (n == 0)
            return false;
        if (errno == EINTR) {
            // A read that waits for input gives up when a stop is asked for.
            if (interrupt_requests() > 0) {
                interrupted_ = true;
                return false;
            }
            continue;
        }
        error_ = "Error reading the source file: " + system_error_text(errno) + ".";
        return false;
    }
}

void LineReader::move_tail_to_front() {
    if (begin_ == 0)
        return;
    // Keep the unread tail at the front so a line always lies in one piece.
    std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
}

void LineReader::grow_if_full() {
    if (end_ != buf_.size())
        return;
    // Doubling, but not far past the limit: one byte more than it shows a line
    // longer than the limit without holding twice as much.
    // (reserve first: a resize alone may double the capacity whatever the size.)
    const std::size_t size = buf_.size();
    const std::size_t limit = max_line_bytes();
    const std::size_t grown = size * 2 >= limit ? std::max(size + 1, limit + 1) : size * 2;
    buf_.reserve(grown);
    buf_.resize(grown);
}

bool LineReader::fill() {
    if (eof_)
        return false;
    if (ahead_ != nullptr)
        return fill_ahead();
    move_tail_to_front();
    grow_if_full();
    if (utf16_)
        return fill_utf16();
    std::size_t got = 0;
    const std::size_t room = buf_.size() - end_;
    if (!read_raw(buf_.data() + end_, room, got)) {
        eof_ = true;
        return false;
    }
    end_ += got;
    // A regular file that filled the room has more to come: from here on the
    // next buffer is read while this one is converted. Not before its text is
    // decided: UTF-16 is decoded as it is read.
    if (regular_ && text_decided_ && !utf16_ && got == room && buf_.size() >= kDefaultBuffer) {
        ahead_ = std::make_unique<Ahead>(file_.fd(), kDefaultBuffer);
        ahead_->start();
    }
    return true;
}

bool LineReader::fill_ahead() {
    Ahead& a = *ahead_;
    // As for every read: none is taken in after a stop asked for from outside.
    if (interrupt_requests() > 0) {
        interrupted_ = true;
        eof_ = true;
        return false;
    }
    if (a.pending) {
        a.thread.wait();
        a.pending = false;
        if (a.error != 0) {
            error_ = "Error reading the source file: " + system_error_text(a.error) + ".";
            eof_ = true;
            return false;
        }
        if (a.got == 0) {
            eof_ = true;
            return false;
        }
        a.end = Ahead::kFrontRoom + a.got;
        raw_read_ += a.got;
    }
    const std::size_t tail = end_ - begin_;
    if (a.pos == Ahead::kFrontRoom && tail <= Ahead::kFrontRoom) {
        std::memcpy(a.buffer.data() + Ahead::kFrontRoom - tail, buf_.data() + begin_, tail);
        buf_.swap(a.buffer);
        begin_ = Ahead::kFrontRoom - tail;
        end_ = a.end;
        a.start();
        return true;
    }
    // A long line in hand stays in this buffer and the new bytes join it, as
    // far as it has room (grown as a read would grow it).
    move_tail_to_front();
    grow_if_full();
    const std::size_t n = std::min(a.end - a.pos, buf_.size() - end_);
    std::memcpy(buf_.data() + end_, a.buffer.data() + a.pos, n);
    end_ += n;
    a.pos += n;
    if (a.pos == a.end)
        a.start();
    return true;
}

bool LineReader::fill_utf16() {
    // Decoded text is at most one and a half times the bytes read, plus what the
    // decoder held back.
    const std::size_t chunk = std::max<std::size_t>(16, (buf_.size() - end_) / 2);
    raw_.resize(chunk);
    for (;;) {
        std::size_t got = 0;
        decoded_.clear();
        if (!read_raw(raw_.data(), raw_.size(), got)) {
            decoder_.finish(decoded_);
            eof_ = true;
        } else {
            decoder_.decode(std::string_view(raw_.data(), got), decoded_);
        }
        if (buf_.size() - end_ < decoded_.size())
            buf_.resize(end_ + decoded_.size());
        std::memcpy(buf_.data() + end_, decoded_.data(), decoded_.size());
        end_ += decoded_.size();
        if (!decoded_.empty())
            return true;
        if (eof_)
            return false;
    }
}

const TextFormat& LineReader::detect(TextChoice choice) {
    // Gather the start without consuming it.
    while (end_ - begin_ < kDetectionBytes && !eof_) {
        if (end_ == buf_.size() && begin_ == 0 && buf_.size() < kDetectionBytes)
            buf_.resize(kDetectionBytes);
        if (!fill())
            break;
    }
    const std::size_t have = std::min(end_ - begin_, kDetectionBytes);
    use_format(detect_text(std::string_view(buf_.data() + begin_, have), choice));
    return format_;
}

void LineReader::use_format(const TextFormat& format) {
    format_ = format;
    text_decided_ = true;
    lf_ = format.line_ends == LineEnds::LF;
    if (format.bom) {
        // The mark is not text; it may be buffered already or still to come.
        while (end_ - begin_ < format.bom_size() && fill()) {
        }
        begin_ += std::min(end_ - begin_, format.bom_size());
        consumed_ += format.bom_size();
    }
    if (format.utf16()) {
        // Whatever was read raw is decoded first.
        decoder_ = Utf16Decoder(format.encoding == Encoding::Utf16BE);
        decoded_.clear();
        decoder_.decode(std::string_view(buf_.data() + begin_, end_ - begin_), decoded_);
        if (eof_)
            decoder_.finish(decoded_);
        buf_.assign(std::max(buf_.size(), decoded_.size() + 16), '\0');
        std::memcpy(buf_.data(), decoded_.data(), decoded_.size());
        begin_ = 0;
        end_ = decoded_.size();
        utf16_ = true;
    }
}

std::string_view LineReader::buffered_lines() {
    if (skip_lf_) {
        if (begin_ == end_)
            return {};
        if (buf_[begin_] == '\n') {
            ++begin_;
            ++consumed_;
        }
        skip_lf_ = false;
    }
    const char* const base = buf_.data() + begin_;
    const std::size_t have = end_ - begin_;
    const void* last = ::memrchr(base, lf_ ? '\n' : '\r', have);
    if (last == nullptr)
        return {};
    std::size_t n = static_cast<std::size_t>(static_cast<const char*>(last) - base) + 1;
    if (!lf_ && n < have && base[n] == '\n')
        ++n;
    return {base, n};
}

void LineReader::take_lines(std::size_t bytes, std::uint64_t lines) {
    if (bytes == 0)
        return;
    const char* const base = buf_.data() + begin_;
    if (lf_)
        line_end_ = bytes >= 2 && base[bytes - 2] == '\r' ? std::string_view("\r\n") : std::string_view("\n");
    else
        skip_lf_ = base[bytes - 1] == '\r';
    begin_ += bytes;
    consumed_ += bytes;
    lines_ += lines;
}

bool LineReader::at_end_slow() {
    for (;;) {
        if (skip_lf_ && begin_ < end_) {
            if (buf_[begin_] == '\n') {
                ++begin_;
                ++consumed_;
            }
            skip_lf_ = false;
        }
        if (begin_ < end_)
            return false;
        if (!fill()) {
            refused(); // a method that looked for more lines was cut short
            return true;
        }
    }
}

bool LineReader::next_cr_line(std::string_view& line) {
    if (at_end())
        return refused();
    std::size_t scanned = begin_;
    for (;;) {
        const char* base = buf_.data();
        const void* cr = std::memchr(base + scanned, '\r', end_ - scanned);
        if (cr != nullptr) {
            auto at = static_cast<std::size_t>(static_cast<const char*>(cr) - base);
            // A line that outgrew the buffer is measured whole.
            if (scanned != begin_ && at - begin_ > max_line_bytes())
                return too_long();
            take_cr_line(at, line);
            return true;
        }
        std::size_t offset = end_ - begin_;
        if (offset > max_line_bytes())
            return too_long();
        // A line that keeps growing is given up when a stop is asked for.
        if (offset > kDefaultBuffer && interrupt_requests() > 0) {
            interrupted_ = true;
            return refused();
        }
        if (!fill()) {
            if (interrupted_)
                return refused(); // the line in hand is not whole
            // The last line, without a line end.
            line = std::string_view(buf_.data() + begin_, end_ - begin_);
            consumed_ += end_ - begin_;
            begin_ = end_;
            ++lines_;
            return true;
        }
        scanned = begin_ + offset;
    }
}

bool LineReader::next_lf_line(std::string_view& line) {
    if (at_end())
        return refused();
    std::size_t scanned = begin_;
    for (;;) {
        const char* base = buf_.data();
        const void* lf = std::memchr(base + scanned, '\n', end_ - scanned);
        if (lf != nullptr) {
            auto at = static_cast<std::size_t>(static_cast<const char*>(lf) - base);
            // A line that outgrew the buffer is measured whole.
            if (scanned != begin_ && at - begin_ > max_line_bytes())
                return too_long();
            take_lf_line(at, line);
            return true;
        }
        std::size_t offset = end_ - begin_;
        if (offset > max_line_bytes())
            return too_long();
        // A line that keeps growing is given up when a stop is asked for.
        if (offset > kDefaultBuffer && interrupt_requests() > 0) {
            interrupted_ = true;
            return refused();
        }
        if (!fill()) {
            if (interrupted_)
                return refused(); // the line in hand is not whole
            line = std::string_view(buf_.data() + begin_, end_ - begin_);
            line_end_ = {};
            consumed_ += end_ - begin_;
            begin_ = end_;
            ++lines_;
            return true;
        }
        scanned = begin_ + offset;
    }
}

bool LineReader::next_chars(std::size_t n, std::string_view& bytes) {
    skip_lf_ = false;
    if (begin_ == end_ && !fill())
        return refused();
    std::size_t have = 0; // bytes of whole characters taken, from begin_
    std::size_t count = 0;
    for (;;) {
        const char* start = buf_.data() + begin_;
        const char* p = start + have;
        const char* end = buf_.data() + end_;
        while (count < n && p < end) {
            // Eight ASCII bytes are eight characters: most text walks a word at a time.
            if (n - count >= 8 && end - p >= 8) {
                std::uint64_t word;
                std::memcpy(&word, p, 8);
                if ((word & 0x8080808080808080ULL) == 0) {
                    p += 8;
                    count += 8;
                    continue;
                }
            }
            // A sequence that may go on in bytes not read yet waits for them.
            if (static_cast<unsigned char>(*p) >= 0x80 && end - p < 4 && !eof_)
                break;
            p += utf8_char_size(p, end);
            ++count;
        }
        have = static_cast<std::size_t>(p - start);
        if (count == n)
            break;
        // A stop asked for while the characters were awaited leaves them
        // unread: they are not a whole piece.
        if (interrupted_)
            return refused();
        if (eof_ && p == end)
            break;
        // More bytes are needed; at the end of the source the walk goes on
        // without waiting for them. Offsets from begin_ survive the refill.
        fill();
    }
    bytes = std::string_view(buf_.data() + begin_, have);
    begin_ += have;
    consumed_ += have;
    return true;
}

TextFormat peek_text(const std::string& path, TextChoice choice) {
    std::string error;
    auto file = open_for_reading(path, error);
    std::string head(kDetectionBytes, '\0');
    std::size_t got = 0;
    while (file && got < head.size()) {
        ssize_t n = ::pread(file->fd(), head.data() + got, head.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    head.resize(got);
    return detect_text(head, choice);
}

bool LineReader::next_bytes_slow(std::size_t n, std::string_view& bytes) {
    if (begin_ == end_ && !fill())
        return refused();
    while (end_ - begin_ < n) {
        if (!fill())
            break;
    }
    // A stop asked for while the bytes were awaited leaves them unread: they are
    // not a whole piece.
    if (interrupted_ && end_ - begin_ < n)
        return refused();
    std::size_t take = std::min(n, end_ - begin_);
    bytes = std::string_view(buf_.data() + begin_, take);
    begin_ += take;
    consumed_ += take;
    return true;
}

} // namespace tabrino
