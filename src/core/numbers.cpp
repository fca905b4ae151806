#include "core/numbers.h"

#include <charconv>
#include <string>

namespace tabrino {

double leading_number(std::string_view text) {
    std::string digits;
    bool negative = false;
    bool sign_allowed = true;
    bool seen_point = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n')
            continue;
        if (sign_allowed && (c == '+' || c == '-')) {
            negative = (c == '-');
            sign_allowed = false;
            continue;
        }
        sign_allowed = false;
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        } else if (c == '.' && !seen_point) {
            seen_point = true;
            digits.push_back(c);
        } else {
            break;
        }
    }
    if (digits.empty() || digits == ".")
        return 0.0;
    if (digits.front() == '.')
        digits.insert(digits.begin(), '0');
    double value = 0.0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return negative ? -value : value;
}

} // namespace tabrino
