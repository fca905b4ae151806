/*
 * Gives the fuzz targets files in memory, input cut into pieces, and reads that return less than
 * was asked for. A ShortReads object only fills the global list of sizes; the wrapped read()
 * consults that list on each call and then does the real read. Because the list is global, a
 * second object would replace the sizes of the first, and destroying either ends the shortening.
 */
#include "fuzz_support.h"

#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

extern "C" ssize_t __real_read(int fd, void *buf, std::size_t count);

namespace tabrino::fuzz {

namespace {

std::vector<std::size_t> g_sizes;
std::size_t g_next = 0;

} // namespace

int memory_file(std::string_view bytes) {
    int fd = ::memfd_create("tabrino-fuzz", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write() may take only part of the bytes, so the loop goes on from where it stopped.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        FUZZ_CHECK(n > 0);
        done += static_cast<std::size_t>(n);
    }
    // Writing left the offset at the end, where a reader would find nothing.
    FUZZ_CHECK(::lseek(fd, 0, SEEK_SET) == 0);
    return fd;
}

std::string memory_file_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

ShortReads::ShortReads(std::vector<std::size_t> sizes) {
    g_sizes = std::move(sizes);
    // Starting again at the first size makes the same input give the same sequence of cuts.
    g_next = 0;
}

ShortReads::~ShortReads() { g_sizes.clear(); }

std::vector<std::string_view> pieces(std::string_view input, char separator) {
    std::vector<std::string_view> out;
    if (input.empty())
        return out;
    for (;;) {
        std::size_t at = input.find(separator);
        // Without a further separator the rest becomes the last piece, so "a\n" gives "a" and an
        // empty piece.
        out.push_back(input.substr(0, at));
        if (at == std::string_view::npos)
            break;
        input.remove_prefix(at + 1);
    }
    return out;
}

} // namespace tabrino::fuzz

// The linker sends every read() here (-Wl,--wrap=read); __real_read is the one
// the sanitizers watch.
extern "C" ssize_t __wrap_read(int fd, void *buf, std::size_t count) {
    using namespace tabrino::fuzz;
    if (fd > 2 && !g_sizes.empty()) {
        // With sizes 3 and 0, reads are cut to 3 bytes, left whole, cut to 3 again. A request
        // already below the limit still uses up its turn.
        std::size_t limit = g_sizes[g_next++ % g_sizes.size()];
        if (limit > 0 && limit < count)
            count = limit;
    }
    return __real_read(fd, buf, count);
}
