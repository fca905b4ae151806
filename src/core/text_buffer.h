#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace tabrino {

// Copies n bytes; short texts (most fields) go through a few overlapping word
// moves instead of a library call.
inline void copy_bytes(char* to, const char* from, std::size_t n) {
    if (n > 16) {
        std::memcpy(to, from, n);
    } else if (n >= 8) {
        std::uint64_t a, b;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + n - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + n - 8, &b, 8);
    } else if (n >= 4) {
        std::uint32_t a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + n - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + n - 4, &b, 4);
    } else if (n > 0) {
        const char first = from[0], middle = from[n / 2], last = from[n - 1];
        to[0] = first;
        to[n / 2] = middle;
        to[n - 1] = last;
    }
}

// A growable byte buffer for building one record at a time and reusing it for
// the next. Cheaper per byte than std::string: it keeps no terminating NUL, and
// an append is one compare against the room left plus copy_bytes.
class TextBuffer {
public:
    TextBuffer() = default;
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    // A moved-from buffer is empty and may be used again.
    TextBuffer(TextBuffer&& other) noexcept { swap(other); }
    TextBuffer& operator=(TextBuffer&& other) noexcept {
        TextBuffer gone(std::move(other));
        swap(gone);
        return *this;
    }
    void swap(TextBuffer& other) noexcept {
        std::swap(buf_, other.buf_);
        std::swap(begin_, other.begin_);
        std::swap(end_, other.end_);
        std::swap(limit_, other.limit_);
    }

    // An empty buffer that writes into the caller's [begin, limit) until it
    // needs more room, and from then on into storage of its own, the text
    // written so far copied there: data() then tells which.
    static TextBuffer over(char* begin, char* limit) {
        TextBuffer b;
        b.begin_ = b.end_ = begin;
        b.limit_ = limit;
        return b;
    }

    std::size_t size() const { return static_cast<std::size_t>(end_ - begin_); }
    bool empty() const { return end_ == begin_; }
    char* data() { return begin_; }
    const char* data() const { return begin_; }
    std::string_view view() const { return {begin_, size()}; }
    char& operator[](std::size_t i) { return begin_[i]; }
    char back() const {
        assert(!empty());
        return end_[-1];
    }

    void clear() { end_ = begin_; }
    // The end is read once into a local and stored once: a store through a
    // char pointer may alias the buffer's own pointers, which the compiler
    // would otherwise load again after every byte.
    void push_back(char c) {
        char* e = end_;
        if (e == limit_)
            e = grow(1);
        *e = c;
        end_ = e + 1;
    }
    void append(const char* s, std::size_t n) {
        char* e = end_;
        if (n > static_cast<std::size_t>(limit_ - e))
            e = grow(n);
        copy_bytes(e, s, n);
        end_ = e + n;
    }
    void append(std::string_view s) { append(s.data(), s.size()); }
    void push_back(char a, char b) {
        char* e = end_;
        if (static_cast<std::size_t>(limit_ - e) < 2)
            e = grow(2);
        e[0] = a;
        e[1] = b;
        end_ = e + 2;
    }
    // Room for n more bytes, written straight at the returned end; set_end then
    // marks how far the writing went.
    char* room(std::size_t n) {
        if (n > static_cast<std::size_t>(limit_ - end_))
            grow(n);
        return end_;
    }
    void set_end(char* end) { end_ = end; }
    void append(std::size_t n, char c) {
        if (n > static_cast<std::size_t>(limit_ - end_))
            grow(n);
        std::memset(end_, c, n);
        end_ += n;
    }
    // Lets go of a buffer grown past `keep` bytes for one long record, its text
    // with it, so that memory follows the longest record only while it is built.
    // A buffer within `keep` keeps its text.
    void discard_if_larger_than(std::size_t keep) {
        if (static_cast<std::size_t>(limit_ - begin_) > keep) {
            TextBuffer gone(std::move(*this));
        }
    }
    void erase(std::size_t at, std::size_t n) {
        assert(at + n <= size());
        std::memmove(begin_ + at, begin_ + at + n, size() - at - n);
        end_ -= n;
    }

private:
    // Returns the new end.
    char* grow(std::size_t n) {
        std::size_t used = size();
        std::size_t cap = static_cast<std::size_t>(limit_ - begin_);
        std::size_t want = cap < 256 ? 256 : cap * 2;
        while (want - used < n)
            want *= 2;
        std::unique_ptr<char[]> bigger(new char[want]);
        if (used > 0)
            std::memcpy(bigger.get(), begin_, used);
        buf_ = std::move(bigger);
        begin_ = buf_.get();
        end_ = begin_ + used;
        limit_ = begin_ + want;
        return end_;
    }

    std::unique_ptr<char[]> buf_;
    char* begin_ = nullptr;
    char* end_ = nullptr;
    char* limit_ = nullptr;
};

} // namespace tabrino
