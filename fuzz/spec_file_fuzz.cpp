// The reformatting spec-file reader: a file read into a grid of a few rows.
// Line k fills row k with its first three tab-separated cells; rows past the
// file keep what they held; a file longer than the grid says how many lines it
// had left.
//
// Input: byte 0 gives the grid's rows (its value modulo 32) and bit 5 asks for
// the count of lines beyond them; the rest is the file.

#include <cstdint>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "core/line_reader.h"
#include "fuzz_support.h"
#include "methods/reformat/spec_file.h"

using namespace tabrino;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::size_t grid = data[0] % 32;
    const bool count_beyond = (data[0] & 32) != 0;
    const std::string_view file(reinterpret_cast<const char *>(data) + 1, size - 1);

    const SpecRow held{"held", "held", "held"};
    std::vector<SpecRow> rows(grid, held);
    SpecFileBeyond beyond;
    const int fd = fuzz::memory_file(file);
    const SpecFileRead read =
        read_spec_file(fuzz::memory_file_path(fd), rows, count_beyond ? &beyond : nullptr);
    ::close(fd);
    FUZZ_CHECK(read != SpecFileRead::Unreadable);
    FUZZ_CHECK(rows.size() == grid);

    // The lines as the reader takes them.
    LineReader lines = LineReader::from_text(file);
    lines.detect();
    std::size_t k = 0;
    std::string_view line;
    while (k < grid && lines.next_line(line)) {
        std::string_view rest = line;
        for (const std::string *cell : {&rows[k].lineup, &rows[k].text, &rows[k].format}) {
            std::size_t tab = rest.find('\t');
            FUZZ_CHECK(*cell == rest.substr(0, tab));
            rest = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1);
        }
        ++k;
    }
    for (std::size_t r = k; r < grid; ++r)
        FUZZ_CHECK(rows[r] == held);
    std::uint64_t left = 0;
    while (lines.next_line(line))
        ++left;
    FUZZ_CHECK((read == SpecFileRead::TooLong) == (left > 0));
    if (count_beyond) {
        FUZZ_CHECK(beyond.lines == left);
        FUZZ_CHECK(beyond.filled_lines <= beyond.lines);
        if (read == SpecFileRead::TooLong)
            FUZZ_CHECK(!spec_lines_beyond_message("spec.txt", grid, beyond).empty());
    }
    return 0;
}
