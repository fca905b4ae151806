#include "core/record_writer.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "core/interrupt.h"

namespace tabrino {

RecordWriter::RecordWriter(FileHandle file, std::size_t buffer_size)
    : file_(std::move(file)), buf_(new char[buffer_size < 16 ? 16 : buffer_size]),
      cap_(buffer_size < 16 ? 16 : buffer_size), default_cap_(cap_) {}

RecordWriter RecordWriter::to_memory() {
    RecordWriter w;
    w.memory_ = true;
    w.cap_ = 256;
    w.buf_.reset(new char[w.cap_]);
    return w;
}

RecordWriter::~RecordWriter() {
    if (file_.is_open())
        close();
}

void RecordWriter::fail(int err) {
    ++failures_;
    last_error_ = "Error writing the destination file: " + system_error_text(err) + ".";
}

bool RecordWriter::write_all(const char* data, std::size_t size) {
    // Once a write has failed the file is not written again, so that it never
    // holds records after a gap.
    if (failures_ > 0)
        return false;
    while (size > 0) {
        ssize_t n = ::write(file_.fd(), data, size);
        if (n < 0) {
            // A write that waits (for a pipe nobody reads) is given up at a
            // second stop asked for from outside.
            if (errno == EINTR && interrupt_requests() < 2)
                continue;
            gave_up_ = errno == EINTR;
            fail(errno);
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        written_ += static_cast<std::uint64_t>(n);
    }
    return true;
}

void RecordWriter::make_room(std::size_t n) {
    if (!memory_) {
        if (!holding_) {
            flush();
        } else if (held_ > 0) {
            flush_before_held();
        }
    }
    if (n <= cap_ - len_)
        return;
    std::size_t cap = cap_ * 2;
    while (cap - len_ < n)
        cap *= 2;
    std::unique_ptr<char[]> bigger(new char[cap]);
    std::memcpy(bigger.get(), buf_.get(), len_);
    buf_ = std::move(bigger);
    cap_ = cap;
}

bool RecordWriter::flush_before_held() {
    // The records before the held part go out; the held part moves to the front.
    const bool ok = file_.is_open() && write_all(buf_.get(), held_);
    if (!file_.is_open())
        fail(EBADF);
    std::memmove(buf_.get(), buf_.get() + held_, len_ - held_);
    len_ -= held_;
    held_ = 0;
    return ok;
}

bool RecordWriter::flush() {
    if (memory_ || len_ == 0)
        return true;
    if (holding_)
        return flush_before_held();
    bool ok = file_.is_open() ? write_all(buf_.get(), len_) : false;
    if (!file_.is_open())
        fail(EBADF);
    len_ = 0;
    if (cap_ > default_cap_) {
        // A buffer grown for one long record goes back to its size, so memory
        // grows with the longest record only while it is written.
        buf_.reset(new char[default_cap_]);
        cap_ = default_cap_;
    }
    return ok;
}

void RecordWriter::close() {
    if (memory_)
        return;
    // A record still held was not finished: it does not reach the file.
    if (holding_)
        drop_held();
    flush();
    if (std::string err = file_.close(); !err.empty()) {
        ++failures_;
        last_error_ = "Error closing the destination file: " + err + ".";
    }
}

} // namespace tabrino
