#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <cstring>
#include <memory>

#include "core/files.h"

namespace tabrino {

// Writes records (text + CR LF) through one large buffer. Every failed write is
// remembered with its description; the caller reports the last one. Text that
// could not be written is dropped, as the failed step has no effect.
class RecordWriter {
public:
    static constexpr std::size_t kDefaultBuffer = 1024 * 1024;
    // Kernels that store whole words or 16-byte blocks may write this far past
    // the bytes they commit: they reserve it beyond their record's worst case.
    static constexpr std::size_t kStoreSlack = 16;

    explicit RecordWriter(FileHandle file, std::size_t buffer_size = kDefaultBuffer);
    // Collects into memory instead of a file; for tests and for building records.
    static RecordWriter to_memory();
    RecordWriter(RecordWriter&&) = default;
    RecordWriter& operator=(RecordWriter&&) = default;
    ~RecordWriter();

    void write(std::string_view text) {
        // An empty view may carry no pointer at all, which memcpy must not see.
        if (text.empty())
            return;
        if (text.size() > cap_ - len_)
            make_room(text.size());
        std::memcpy(buf_.get() + len_, text.data(), text.size());
        len_ += text.size();
    }
    void put(char c) {
        if (len_ == cap_)
            make_room(1);
        buf_[len_++] = c;
    }
    void end_record() { write(std::string_view("\r\n", 2)); }
    void write_record(std::string_view text) {
        write(text);
        end_record();
    }
    // Room for n bytes written straight into the buffer, then commit() what was used.
    char* reserve(std::size_t n) {
        if (n > cap_ - len_)
            make_room(n);
#ifndef NDEBUG
        reserved_ = n;
#endif
        return buf_.get() + len_;
    }
    void commit(std::size_t n) {
        assert(n <= reserved_ && "a record commits no more than it reserved");
        len_ += n;
#ifndef NDEBUG
        reserved_ = 0;
#endif
    }

    // Keeps what is written from here on in memory, whatever its size, until
    // release_hold(): a record built in pieces reaches the file whole or not at
    // all. drop_held() forgets it (a record abandoned part way).
    void hold() { held_ = len_; holding_ = true; }
    void release_hold() { holding_ = false; }
    void drop_held() {
        len_ = held_;
        holding_ = false;
    }

    // The bytes written since hold().
    std::size_t record_size() const { return holding_ ? len_ - held_ : 0; }
    bool holding() const { return holding_; }
    // True when the last failure was a write that waited and was given up for
    // a stop asked for from outside.
    bool gave_up() const { return gave_up_; }

    // Bytes given to the writer so far, and the part of them that reached the file.
    std::uint64_t position() const { return written_ + len_; }
    std::uint64_t written() const { return written_; }

    // Writes what is buffered; false (and a remembered failure) when that fails.
    // After a failed write nothing more is written: the file keeps what it had,
    // without a gap.
    bool flush();
    // Flushes and closes; a failure there is remembered like any other.
    void close();

    // How many failures have happened; the description of the last one.
    std::size_t failures() const { return failures_; }
    const std::string& last_error() const { return last_error_; }
    // The text written so far, for a writer made by to_memory().
    std::string_view memory() const { return {buf_.get(), len_}; }

private:
    RecordWriter() = default;
    // Flushes, or grows the buffer for a record longer than itself.
    void make_room(std::size_t n);
    bool write_all(const char* data, std::size_t size);
    bool flush_before_held();
    void fail(int err);

    FileHandle file_;
    std::unique_ptr<char[]> buf_;
    std::size_t len_ = 0;
    std::size_t cap_ = 0;
    std::size_t default_cap_ = 0;
    bool memory_ = false;
    std::size_t failures_ = 0;
    std::uint64_t written_ = 0;
    bool holding_ = false;
    bool gave_up_ = false;
    std::size_t held_ = 0; // where the held part starts in the buffer
#ifndef NDEBUG
    std::size_t reserved_ = 0; // what the last reserve() gave, until its commit()
#endif
    std::string last_error_;
};

} // namespace tabrino
