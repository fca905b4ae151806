#pragma once

#include <string_view>

namespace tabrino {

// The leading number of a text, as users type counts and widths: spaces, tabs
// and line feeds are ignored wherever they stand, then an optional sign, digits
// and an optional decimal part; reading stops at the first other character.
// Text without a leading number reads as 0. Exponents are not read ("1e3" is 1).
double leading_number(std::string_view text);

} // namespace tabrino
