#pragma once

#include <atomic>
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
//
// Into a regular file a full buffer is written by a second thread while the
// next one fills (a write there never waits for long, so a stop is not held up);
// what reaches the file, in what order, and what a failure leaves are the same
// as writing in turn. Pipes, terminals and devices are written in turn.
class RecordWriter {
public:
    // Two of these take turns: a buffer that fits the cache is cheaper for the
    // kernel to copy from than a larger one, and the turns cost little.
    static constexpr std::size_t kDefaultBuffer = 256 * 1024;
    // Kernels that store whole words or 16-byte blocks may write this far past
    // the bytes they commit: they reserve it beyond their record's worst case.
    static constexpr std::size_t kStoreSlack = 16;

    explicit RecordWriter(FileHandle file, std::size_t buffer_size = kDefaultBuffer);
    // Collects into memory instead of a file; for tests and for building records.
    static RecordWriter to_memory();
    RecordWriter(RecordWriter&&) noexcept;
    RecordWriter& operator=(RecordWriter&&) noexcept;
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
    // What reserve() can give without a flush.
    std::size_t room() const { return cap_ - len_; }
    // Copies text to a place given by reserve(); returns where it ends.
    static char* copy(char* to, std::string_view text) {
        if (!text.empty())
            std::memcpy(to, text.data(), text.size());
        return to + text.size();
    }
    // A constant piece of up to sixteen bytes, kept in a block of sixteen so that
    // put() stores it in one move; needs kStoreSlack bytes of room past it.
    struct Piece {
        char block[16] = {};
        std::size_t size = 0;
        consteval Piece(std::string_view text) : size(text.size()) {
            if (text.size() > sizeof block)
                throw "a piece is at most sixteen bytes";
            for (std::size_t i = 0; i < text.size(); ++i)
                block[i] = text[i];
        }
    };
    static char* put(char* to, const Piece& piece) {
        std::memcpy(to, piece.block, sizeof piece.block);
        return to + piece.size;
    }
    // The same for short pieces of a source whose readable bytes end at `end`:
    // whole sixteen-byte blocks are moved while the source has them, so a piece
    // of up to sixteen bytes is one load and one store. Needs kStoreSlack bytes
    // of room past the piece.
    static char* copy_blocks(char* to, const char* p, std::size_t n, const char* end) {
        if (n == 0)
            return to;
        while (end - p >= 16) {
            std::memcpy(to, p, 16);
            if (n <= 16)
                return to + n;
            to += 16;
            p += 16;
            n -= 16;
        }
        std::memcpy(to, p, n);
        return to + n;
    }
    // copy_blocks() for a piece whose first 32 bytes the caller knows to be
    // readable: a piece of up to 32 bytes, the most common case, is moved
    // without a check, whatever its length (which varies from record to
    // record and so would mispredict). Needs kCopy32Slack bytes of room past
    // the kStoreSlack after the piece: a short one is still stored as 32.
    static constexpr std::size_t kCopy32Slack = 32 - kStoreSlack;
    static char* copy_readable_32(char* to, const char* p, std::size_t n, const char* end) {
        std::memcpy(to, p, 32);
        if (n <= 32)
            return to + n;
        return copy_blocks(to + 32, p + 32, n - 32, end);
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
    // The same, at the start of a record that follows `records_before` whole ones.
    void hold_record(std::uint64_t records_before) {
        records_before_ = records_before;
        hold();
    }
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

    // Bytes given to the writer so far, and the part of them known to be in the file.
    std::uint64_t position() const { return given_ + len_; }
    std::uint64_t written() const { return written_; }
    // The whole records (as hold_record() numbers them) known to be in the file,
    // when the writes that carried them are done: a buffer that fails part way
    // adds none of its records.
    std::uint64_t records_written() const { return records_written_; }

    // Writes what is buffered (into a regular file: hands it to the writing
    // thread); false (and a remembered failure) when that fails, or when an
    // earlier write failed. After a failed write nothing more is written: the
    // file keeps what it had, without a gap.
    bool flush();
    // Flushes and closes; a failure there is remembered like any other.
    void close();

    // Writes on the calling thread from here on, never behind it (before the
    // first flush).
    void write_here() {
        assert(behind_ == nullptr && "no write has gone behind yet");
        regular_ = false;
    }

    // How many failures have happened; the description of the last one. A
    // failure of a write still in progress counts from the moment it happened.
    std::size_t failures() {
        if (behind_failed_ != nullptr && behind_failed_->load(std::memory_order_relaxed))
            finish_behind();
        return failures_;
    }
    const std::string& last_error() const { return last_error_; }
    // The text written so far, for a writer made by to_memory().
    std::string_view memory() const { return {buf_.get(), len_}; }

private:
    struct Behind;
    RecordWriter() = default;
    // Hands [data, data + size) to the writing thread, whose buffer becomes the
    // one to fill; false when an earlier write failed.
    bool write_behind(std::size_t size, std::uint64_t records);
    // Waits for the write in progress and takes in its outcome.
    void finish_behind();
    void stop_behind();
    // Flushes, or grows the buffer for a record longer than itself.
    void make_room(std::size_t n);
    bool write_all(const char* data, std::size_t size);
    bool flush_before_held();
    void fail(int err);

    // First, so that an assignment ends the old thread's write before the file
    // and the buffers it uses are replaced.
    std::unique_ptr<Behind> behind_;
    FileHandle file_;
    std::unique_ptr<char[]> buf_;
    std::size_t len_ = 0;
    std::size_t cap_ = 0;
    // The second buffer of a regular file, written by behind_'s thread or idle.
    std::unique_ptr<char[]> spare_;
    std::size_t spare_cap_ = 0;
    // Behind's flag, set by its thread as soon as a write fails.
    const std::atomic<bool>* behind_failed_ = nullptr;
    bool regular_ = false;
    std::uint64_t given_ = 0;
    std::uint64_t records_before_ = 0;
    std::uint64_t records_written_ = 0;
    std::uint64_t behind_records_ = 0; // records_before_ of the write in progress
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
