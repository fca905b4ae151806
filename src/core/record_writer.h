#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/files.h"

namespace tabrino {

// Writes records (text + CR LF) through one large buffer. Every failed write is
// remembered with its description; the caller reports the last one. Text that
// could not be written is dropped, as the failed step has no effect.
class RecordWriter {
public:
    static constexpr std::size_t kDefaultBuffer = 1024 * 1024;

    explicit RecordWriter(FileHandle file, std::size_t buffer_size = kDefaultBuffer);
    // Collects into memory instead of a file; for tests and for building records.
    static RecordWriter to_memory();
    RecordWriter(RecordWriter&&) = default;
    RecordWriter& operator=(RecordWriter&&) = default;
    ~RecordWriter();

    void write(std::string_view text) {
        if (text.size() <= buf_.capacity() - buf_.size() || memory_)
            buf_.insert(buf_.end(), text.begin(), text.end());
        else
            write_slow(text);
    }
    void put(char c) {
        if (buf_.size() == buf_.capacity() && !memory_)
            flush();
        buf_.push_back(c);
    }
    void end_record() { write(std::string_view("\r\n", 2)); }
    void write_record(std::string_view text) {
        write(text);
        end_record();
    }

    // Writes what is buffered; false (and a remembered failure) when that fails.
    bool flush();
    // Flushes and closes; a failure there is remembered like any other.
    void close();

    // How many failures have happened; the description of the last one.
    std::size_t failures() const { return failures_; }
    const std::string& last_error() const { return last_error_; }
    // The text written so far, for a writer made by to_memory().
    std::string_view memory() const { return {buf_.data(), buf_.size()}; }

private:
    RecordWriter() = default;
    void write_slow(std::string_view text);
    bool write_all(const char* data, std::size_t size);
    void fail(int err);

    FileHandle file_;
    std::vector<char> buf_;
    bool memory_ = false;
    std::size_t failures_ = 0;
    std::string last_error_;
};

} // namespace tabrino
