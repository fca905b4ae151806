#include "core/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/line_reader.h"

namespace tabrino {

namespace {

// The characters of a leading number: its digits and point as written, without
// the blanks around and between them.
struct NumberText {
    bool negative = false;
    std::string digits;     // digits and at most one point
    std::size_t whole = 0;  // how many of them come before the point
};

NumberText scan_number(std::string_view text) {
    NumberText n;
    bool sign_allowed = true;
    bool seen_point = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n')
            continue;
        if (sign_allowed && (c == '+' || c == '-')) {
            n.negative = (c == '-');
            sign_allowed = false;
            continue;
        }
        sign_allowed = false;
        if (c >= '0' && c <= '9') {
            n.digits.push_back(c);
            if (!seen_point)
                ++n.whole;
        } else if (c == '.' && !seen_point) {
            seen_point = true;
            n.digits.push_back(c);
        } else {
            break;
        }
    }
    return n;
}

} // namespace

double leading_number(std::string_view text) {
    NumberText n = scan_number(text);
    std::string& digits = n.digits;
    if (digits.empty() || digits == ".")
        return 0.0;
    if (digits.front() == '.')
        digits.insert(digits.begin(), '0');
    double value = 0.0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Out of range leaves the value alone: a number of hundreds of digits is
    // larger than any double, a tiny fraction is 0.
    if (ec == std::errc::result_out_of_range)
        value = digits.find_first_not_of('0') < n.whole ? std::numeric_limits<double>::infinity() : 0.0;
    return n.negative ? -value : value;
}

bool beyond_any_count(std::string_view text) {
    const NumberText n = scan_number(text);
    const std::string_view whole = std::string_view(n.digits).substr(0, n.whole);
    const std::size_t first = whole.find_first_not_of('0');
    if (first == std::string_view::npos)
        return false;
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(whole.data() + first, whole.data() + whole.size(), v);
    return ec == std::errc::result_out_of_range || v > kLargestCount;
}

bool beyond_any_count(double value) { return !(std::fabs(value) <= static_cast<double>(kLargestCount)); }

std::string too_large_number(std::string_view what) {
    return std::string(what) + " is too large: at most " + std::to_string(kLargestCount) + ".";
}

std::string beyond_record_limit(std::string_view what) {
    const std::size_t limit = max_line_bytes();
    return std::string(what) + " is larger than " + std::to_string(limit) +
           (limit == kMaxLineBytes ? std::string(" (1 GiB)") : std::string()) +
           ", the most one line or record may hold.";
}

} // namespace tabrino
