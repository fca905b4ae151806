#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "methods/reformat/reformat_spec.h"

namespace tabrino {

enum class SpecFileRead {
    Filled,     // every line of the file found its row
    TooLong,    // the grid ran out of rows; the rows it has are filled
    Unreadable, // the file did not open or a read failed; rows read so far stay filled
};

// What a file longer than the grid held beyond the grid's last row.
struct SpecFileBeyond {
    std::uint64_t lines = 0;
    // Lines that hold more than the two tabs of an empty row.
    std::uint64_t filled_lines = 0;
};

// Reads a spec file into the grid's rows: line k fills row k with its
// first three tab-separated fields (missing ones empty, further ones ignored).
// Rows beyond the file keep what they held. A file whose start holds line feeds
// and no carriage return was written with LF line ends and is read by them.
SpecFileRead read_spec_file(const std::string& path, std::vector<SpecRow>& rows,
                            SpecFileBeyond* beyond = nullptr);
// The same into a grid of `grid_rows` rows kept short (see last_spec_row): rows
// gets one row per line read, up to grid_rows; what it held before is dropped.
SpecFileRead read_spec_lines(const std::string& path, std::vector<SpecRow>& rows,
                             std::size_t grid_rows, SpecFileBeyond* beyond = nullptr);

// Says that a spec file held more filled lines than the grid has rows, and that
// they were not used.
std::string spec_lines_beyond_message(const std::string& path, std::size_t rows,
                                      const SpecFileBeyond& beyond);

// Writes every row as lineup, tab, text, tab, format and CR LF, replacing the file.
// Returns the description of a failure to create or write it, empty on success.
std::string write_spec_file(const std::string& path, const std::vector<SpecRow>& rows);

} // namespace tabrino
