// The fixed-width spec reader: a file read under one of the three layouts, and
// each of its lines checked alone. A file it takes gives definitions the
// converters can use (every number at least 1, at most the table's room); one
// it refuses gives a message and an empty table.
//
// Input: byte 0 chooses the layout (its value modulo 3); the rest is the file.

#include <cstdint>
#include <string>
#include <string_view>
#include <unistd.h>

#include "fuzz_support.h"
#include "methods/fixed/fixed_spec.h"

using namespace tabrino;

namespace {

void check_table(const FieldTable &table, SpecLayout layout) {
    FUZZ_CHECK(table.fields.size() <= kMaxSpecFields);
    for (const SpecField &f : table.fields) {
        if (!f.defined) {
            // Only comma-to-fixed leaves room for blank lines.
            FUZZ_CHECK(layout == SpecLayout::CommaToFixed);
            continue;
        }
        if (layout != SpecLayout::FixedToComma)
            FUZZ_CHECK(f.width >= 1);
        if (layout != SpecLayout::CommaToFixed)
            FUZZ_CHECK(f.start >= 1 && f.length >= 1);
    }
    if (layout == SpecLayout::CommaToFixed && !table.fields.empty())
        FUZZ_CHECK(table.fields.back().defined);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1)
        return 0;
    const auto layout = static_cast<SpecLayout>(data[0] % 3);
    const std::string_view file(reinterpret_cast<const char *>(data) + 1, size - 1);

    const int fd = fuzz::memory_file(file);
    FieldTable table;
    table.fields.resize(3); // what an earlier read left
    const std::string message = read_spec(fuzz::memory_file_path(fd), layout, table);
    ::close(fd);
    if (message.empty())
        check_table(table, layout);
    else
        FUZZ_CHECK(table.fields.empty());

    // Every line alone, as the reader hands them on (the line number counts
    // blank lines too, which the reader skips).
    FieldTable alone;
    std::size_t n = 0;
    for (std::string_view line : fuzz::pieces(file)) {
        const std::size_t before = alone.fields.size();
        const std::string m = parse_spec_line(line, ++n, layout, alone);
        FUZZ_CHECK(m.empty() ? alone.fields.size() >= before : alone.fields.size() == before);
        if (!m.empty() && m != text::kNoFlag && m != text::kBlankValue)
            FUZZ_CHECK(m.ends_with(std::to_string(n)));
    }
    check_table(alone, layout);
    return 0;
}
