#pragma once

#include <string>
#include <vector>

#include "methods/reformat/reformat_spec.h"

namespace tabrino {

enum class SpecFileRead {
    Filled,     // every line of the file found its row
    TooLong,    // the grid ran out of rows; the rows it has are filled
    Unreadable, // the file did not open or a read failed; rows read so far stay filled
};

// Reads a spec file into the grid's rows: line k fills row k with its
// first three tab-separated fields (missing ones empty, further ones ignored).
// Rows beyond the file keep what they held.
SpecFileRead read_spec_file(const std::string& path, std::vector<SpecRow>& rows);

// Writes every row as lineup, tab, text, tab, format and CR LF, replacing the file.
// Returns the description of a failure to create or write it, empty on success.
std::string write_spec_file(const std::string& path, const std::vector<SpecRow>& rows);

} // namespace tabrino
