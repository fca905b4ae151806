#include "core/line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tabrino {

LineReader::LineReader(FileHandle file, std::size_t buffer_size)
    : file_(std::move(file)), buf_(buffer_size < 16 ? 16 : buffer_size) {}

LineReader LineReader::from_text(std::string_view text) {
    LineReader r;
    r.buf_.assign(text.begin(), text.end());
    r.end_ = text.size();
    r.eof_ = true;
    r.in_memory_ = true;
    return r;
}

bool LineReader::fill() {
    if (eof_)
        return false;
    if (begin_ > 0) {
        // Keep the unread tail at the front so a line always lies in one piece.
        std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buf_.size())
        buf_.resize(buf_.size() * 2);
    for (;;) {
        ssize_t n = ::read(file_.fd(), buf_.data() + end_, buf_.size() - end_);
        if (n > 0) {
            end_ += static_cast<std::size_t>(n);
            return true;
        }
        if (n == 0) {
            eof_ = true;
            return false;
        }
        if (errno == EINTR)
            continue;
        error_ = "Error reading the source file: " + system_error_text(errno) + ".";
        eof_ = true;
        return false;
    }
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
        if (!fill())
            return true;
    }
}

bool LineReader::next_line(std::string_view& line) {
    if (at_end())
        return false;
    std::size_t scanned = begin_;
    for (;;) {
        const char* base = buf_.data();
        const void* cr = std::memchr(base + scanned, '\r', end_ - scanned);
        if (cr != nullptr) {
            auto at = static_cast<std::size_t>(static_cast<const char*>(cr) - base);
            line = std::string_view(base + begin_, at - begin_);
            consumed_ += at + 1 - begin_;
            begin_ = at + 1;
            skip_lf_ = true;
            return true;
        }
        std::size_t offset = end_ - begin_;
        if (!fill()) {
            // The last line, without a line end.
            line = std::string_view(buf_.data() + begin_, end_ - begin_);
            consumed_ += end_ - begin_;
            begin_ = end_;
            return true;
        }
        scanned = begin_ + offset;
    }
}

bool LineReader::next_bytes_slow(std::size_t n, std::string_view& bytes) {
    if (begin_ == end_ && !fill())
        return false;
    while (end_ - begin_ < n) {
        if (!fill())
            break;
    }
    std::size_t take = std::min(n, end_ - begin_);
    bytes = std::string_view(buf_.data() + begin_, take);
    begin_ += take;
    consumed_ += take;
    return true;
}

} // namespace tabrino
