#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tabrino {

// The three layouts of a fixed-width spec file, one per converter.
enum class SpecLayout {
    FixedToComma,  // start,length[N]
    CommaToFixed,  // width,flag
    Restructuring, // width,flag|start,length
};

// How a value is placed in its width: L pads with spaces on the right, R with
// spaces on the left, Z with zero digits on the left.
enum class Fill : char { Left = 'L', Right = 'R', Zero = 'Z' };

// One field definition; which members mean something depends on the layout.
struct SpecField {
    std::size_t start = 0;  // 1-based character position in the source line
    std::size_t length = 0; // characters taken from start
    std::size_t width = 0;  // characters the value is placed in
    Fill fill = Fill::Left;
    bool numeric = false;   // fixed-to-comma: written without quotes
    bool defined = false;   // comma-to-fixed: false for the position of a blank line
};

// At most this many definitions; for the comma-to-fixed layout, the positions
// 1 to this number.
inline constexpr std::size_t kMaxSpecFields = 201;

// Fixed-to-comma and restructuring: the definitions of the non-blank lines in
// file order. Comma-to-fixed: indexed by line number - 1, so a blank line leaves
// an undefined entry; positions after the last line are not stored.
struct FieldTable {
    std::vector<SpecField> fields;

    // The comma-to-fixed definition for field position p (1-based), or nullptr.
    const SpecField* at_position(std::size_t p) const {
        if (p == 0 || p > fields.size() || !fields[p - 1].defined)
            return nullptr;
        return &fields[p - 1];
    }
};

namespace text {
inline constexpr std::string_view kSpecNotValid = "Specification File is not valid.";
inline constexpr std::string_view kIncorrectLine = "Incorrect specifications line ";
inline constexpr std::string_view kIncorrectLineNoBar = "Incorrect specification line ";
inline constexpr std::string_view kIncorrectSourcePart = "Incorrect specifications in line ";
inline constexpr std::string_view kIncorrectSourceValues = "Incorrect specification in line ";
inline constexpr std::string_view kNoFlag = "A specification line does not have a L/R/Z flag.";
inline constexpr std::string_view kBlankValue = "A specification line has a blank value.";
// Our wording: the table has room for a fixed number of definitions, and a
// longer file is refused rather than cut.
inline constexpr std::string_view kTooManyFields =
    "The spec file defines more than 201 fields; at most 201 are allowed. "
    "The first field over the limit is on line ";
// Ours: with beyond_record_limit(), a spec whose record could not be held in
// memory ("The record up to line 3 of the spec file is larger than ...").
inline constexpr std::string_view kRecordOfLine = "The record up to line ";
} // namespace text

// Reads and checks a spec file. Returns an empty text and fills `table`,
// or returns the message that refuses the file (the first failing check wins;
// no later line is looked at). The file is closed on every path. A spec whose
// record would be longer than max_line_bytes() is refused at the line where it
// passes the limit.
std::string read_spec(const std::string& path, SpecLayout layout, FieldTable& table);

// Checks one non-blank line; on success adds its definition to `table`.
// Exposed for tests; read_spec calls it for every non-blank line.
std::string parse_spec_line(std::string_view line, std::size_t line_number, SpecLayout layout,
                            FieldTable& table);

} // namespace tabrino
