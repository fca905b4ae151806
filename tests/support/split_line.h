#pragma once

#include <string_view>
#include <vector>

#include "core/split_fields.h"

namespace tabrino::testing {

// Splits one line that has no source behind it; a field left open fails. The
// fields are views into `line`.
template <typename Fields>
SplitResult split_line(std::string_view line, Fields& fields) {
    LineReader none = LineReader::from_text({});
    FieldSplitter splitter;
    return splitter.split(line, none, fields);
}

} // namespace tabrino::testing
