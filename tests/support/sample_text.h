#pragma once

#include <string>

#include "core/text_format.h"

namespace tabrino::testing {

// Characters the text tests write, in UTF-8 (as the windows hand typed text
// over): one a Western file holds (the euro sign, 0x80 there; the en dash) and
// one it cannot (an emoji), and the byte-order mark.
inline const std::string kBom(kUtf8Bom);
inline const std::string kEnDash = "\xE2\x80\x93";
inline const std::string kEuro = "\xE2\x82\xAC";
inline const std::string kEmoji = "\xF0\x9F\x98\x80";

} // namespace tabrino::testing
