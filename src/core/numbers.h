#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tabrino {

// The leading number of a text, as users type counts and widths: spaces, tabs
// and line feeds are ignored wherever they stand, then an optional sign, digits
// and an optional decimal part; reading stops at the first other character.
// Text without a leading number reads as 0. Exponents are not read ("1e3" is 1).
// A number too large for a double is an infinity of its sign, never 0.
double leading_number(std::string_view text);

// The largest count, width or length taken (10^18, far past any file): a
// larger one means nothing and is refused, never wrapped or read as 0.
inline constexpr std::uint64_t kLargestCount = 1000000000000000000;
// True when the whole part of the text's leading number is above kLargestCount,
// told exactly from its digits.
bool beyond_any_count(std::string_view text);
// The same for a number already read, as exact as a double is (past 2^53 it
// is not: a reader that keeps only the number makes one past the limit an
// infinity, see group_size_of).
bool beyond_any_count(double value);
// "<what> is too large: at most 1000000000000000000."
std::string too_large_number(std::string_view what);

// "<what> is larger than 1073741824 (1 GiB), the most one line or record may hold."
// for a width or length that would make a record past max_line_bytes().
std::string beyond_record_limit(std::string_view what);

} // namespace tabrino
