#include "core/record_writer.h"

#include <cerrno>
#include <unistd.h>

namespace tabrino {

RecordWriter::RecordWriter(FileHandle file, std::size_t buffer_size) : file_(std::move(file)) {
    buf_.reserve(buffer_size < 16 ? 16 : buffer_size);
}

RecordWriter RecordWriter::to_memory() {
    RecordWriter w;
    w.memory_ = true;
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
    while (size > 0) {
        ssize_t n = ::write(file_.fd(), data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void RecordWriter::write_slow(std::string_view text) {
    flush();
    if (text.size() >= buf_.capacity())
        write_all(text.data(), text.size());
    else
        buf_.insert(buf_.end(), text.begin(), text.end());
}

bool RecordWriter::flush() {
    if (memory_ || buf_.empty())
        return true;
    bool ok = file_.is_open() ? write_all(buf_.data(), buf_.size()) : false;
    if (!file_.is_open())
        fail(EBADF);
    buf_.clear();
    return ok;
}

void RecordWriter::close() {
    if (memory_)
        return;
    flush();
    if (std::string err = file_.close(); !err.empty()) {
        ++failures_;
        last_error_ = "Error closing the destination file: " + err + ".";
    }
}

} // namespace tabrino
