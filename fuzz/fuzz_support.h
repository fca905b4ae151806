#pragma once

// Shared by the fuzz targets: files in memory, short reads, checks that fail loudly.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// A broken invariant is a finding: abort, so that libFuzzer keeps the input.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);          \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace tabrino::fuzz {

// A file that lives in memory only (no trace on disk), holding `bytes`, its
// offset at the start. The caller owns the descriptor.
int memory_file(std::string_view bytes);
// A path that opens such a file anew, for readers that take a path.
std::string memory_file_path(int fd);

// While one lives, every read() of a descriptor above standard error returns at
// most the next of `sizes` bytes, taken in turn (a pipe hands out what has
// arrived, not what was asked for). An empty list or a 0 leaves a read whole.
class ShortReads {
  public:
    explicit ShortReads(std::vector<std::size_t> sizes);
    ~ShortReads();
    ShortReads(const ShortReads &) = delete;
    ShortReads &operator=(const ShortReads &) = delete;
};

// The input cut at every `separator`: "a\nb" gives "a" and "b"; an empty input none.
std::vector<std::string_view> pieces(std::string_view input, char separator = '\n');

} // namespace tabrino::fuzz
