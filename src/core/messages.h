#pragma once

#include <string_view>

// The texts the job frame shows, exactly as users have always seen them
// (including the misspelling and double blanks, which stored scripts match on).
namespace tabrino::text {

inline constexpr std::string_view kSpecifySource = "Please specify the source file.";
inline constexpr std::string_view kSpecifyDestination = "Please specify the destination file.";
inline constexpr std::string_view kSameNames =
    "Destination and Source files must have different names.";
inline constexpr std::string_view kAppendQuestion =
    "Destionation file is not empty.  OK to append to the file?";
inline constexpr std::string_view kInvalidSource = "Invalid Source File.";
inline constexpr std::string_view kInvalidDestination = "Invalid Destination File.";
inline constexpr std::string_view kAbortQuestion = "Are you sure you want to abort?";
inline constexpr std::string_view kStopTitle = "Stop";

// Utility windows name the same checks in their own words.
inline constexpr std::string_view kUtilitySpecifySource = "Please specify Source File.";
inline constexpr std::string_view kUtilitySpecifyDestination = "Please specify Destination File.";
inline constexpr std::string_view kUtilitySameNames =
    "Please use different name for destination file.";
inline constexpr std::string_view kDestinationNotEmpty =
    "Destination File is NOT empty.  Please delete destination file first.";

// One check for both boxes, used where a window checks names only for emptiness.
inline constexpr std::string_view kSpecifyBoth = "Please specify Source and Destination files.";

// Wording of our own for failures inside a run.
inline constexpr std::string_view kOpenQuotedField =
    "The source file ended inside a quoted field: a double quote was opened and never "
    "closed, so the last record could not be read past the end of the source file.";

} // namespace tabrino::text
