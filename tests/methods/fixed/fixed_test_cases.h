#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "methods/fixed/fixed_spec.h"

namespace tabrino::testing {

// A field table from spec lines, each of which must parse.
inline FieldTable table_of(SpecLayout layout, const std::vector<std::string>& lines) {
    FieldTable t;
    std::size_t n = 0;
    for (const auto& l : lines) {
        ++n;
        if (!l.empty()) {
            EXPECT_EQ(parse_spec_line(l, n, layout, t), "") << l;
        }
    }
    return t;
}

// One source line, its spec and the record it converts into.
struct LineCase {
    std::vector<std::string> spec;
    std::string line;
    std::string record; // without its CR LF
};

} // namespace tabrino::testing
