#include "core/record_writer.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "core/interrupt.h"
#include "core/io_thread.h"

namespace tabrino {

// Writes one buffer on a second thread while the next one fills.
struct RecordWriter::Behind {
    explicit Behind(int file) : fd(file), thread([this] { write_job(); }) {}
    ~Behind() { thread.wait(); }

    void write_job() {
        const char* p = data;
        std::size_t left = size;
        while (left > 0) {
            const ssize_t n = ::write(fd, p, left);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                error = errno;
                failed.store(true, std::memory_order_relaxed);
                return;
            }
            p += n;
            left -= static_cast<std::size_t>(n);
            done += static_cast<std::size_t>(n);
        }
    }
    void start(const char* d, std::size_t n) {
        data = d;
        size = n;
        done = 0;
        error = 0;
        thread.start();
    }

    const int fd;
    const char* data = nullptr;
    std::size_t size = 0;
    // The outcome of the last job: bytes written and the errno that ended it.
    std::size_t done = 0;
    int error = 0;
    // Set as soon as a write fails, for a caller that looks between jobs.
    std::atomic<bool> failed{false};
    IoThread thread;
};

RecordWriter::RecordWriter(FileHandle file, std::size_t buffer_size)
    : file_(std::move(file)), buf_(new char[buffer_size < 16 ? 16 : buffer_size]),
      cap_(buffer_size < 16 ? 16 : buffer_size), default_cap_(cap_) {
    struct stat st {};
    regular_ = file_.is_open() && ::fstat(file_.fd(), &st) == 0 && S_ISREG(st.st_mode);
}

RecordWriter::RecordWriter(RecordWriter&&) noexcept = default;
RecordWriter& RecordWriter::operator=(RecordWriter&&) noexcept = default;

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
    stop_behind();
}

void RecordWriter::finish_behind() {
    if (behind_ == nullptr)
        return;
    behind_->thread.wait();
    written_ += behind_->done;
    behind_->done = 0;
    if (behind_->error != 0) {
        behind_->failed.store(false, std::memory_order_relaxed);
        fail(behind_->error);
        behind_->error = 0;
    } else if (failures_ == 0) {
        records_written_ = behind_records_;
    }
}

void RecordWriter::stop_behind() {
    finish_behind();
    behind_failed_ = nullptr;
    behind_.reset();
}

bool RecordWriter::write_behind(std::size_t size, std::uint64_t records) {
    finish_behind();
    given_ += size;
    if (failures_ > 0)
        return false;
    if (behind_ == nullptr) {
        behind_ = std::make_unique<Behind>(file_.fd());
        behind_failed_ = &behind_->failed;
    }
    if (spare_ == nullptr || spare_cap_ > default_cap_) {
        // The idle buffer: made once, and given back to its size after one long record.
        spare_.reset(new char[default_cap_]);
        spare_cap_ = default_cap_;
    }
    behind_records_ = records;
    behind_->start(buf_.get(), size);
    std::swap(buf_, spare_);
    std::swap(cap_, spare_cap_);
    return true;
}

void RecordWriter::fail(int err) {
    ++failures_;
    last_error_ = "Error writing the destination file: " + system_error_text(err) + ".";
}

bool RecordWriter::write_all(const char* data, std::size_t size) {
    // Once a write has failed the file is not written again, so that it never
    // holds records after a gap.
    given_ += size;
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
    if (regular_) {
        const char* const old = buf_.get();
        const std::size_t kept = len_ - held_;
        const bool ok = write_behind(held_, records_before_);
        if (ok) {
            if (cap_ < kept) {
                buf_.reset(new char[kept]);
                cap_ = kept;
            }
            std::memcpy(buf_.get(), old + held_, kept);
        } else {
            std::memmove(buf_.get(), buf_.get() + held_, kept);
        }
        len_ = kept;
        held_ = 0;
        return ok;
    }
    const bool ok = file_.is_open() && write_all(buf_.get(), held_);
    if (!file_.is_open())
        fail(EBADF);
    else if (ok)
        records_written_ = records_before_;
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
    bool ok;
    if (regular_) {
        ok = write_behind(len_, records_before_);
    } else {
        ok = file_.is_open() ? write_all(buf_.get(), len_) : false;
        if (!file_.is_open())
            fail(EBADF);
        else if (ok)
            records_written_ = records_before_;
    }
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
    stop_behind();
    if (std::string err = file_.close(); !err.empty()) {
        ++failures_;
        last_error_ = "Error closing the destination file: " + err + ".";
    }
}

} // namespace tabrino
