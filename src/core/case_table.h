#pragma once

#include <string>
#include <string_view>

namespace tabrino {

// Letter case of the 8-bit code page (Windows Western): accented letters change
// case too; bytes without a case pair are left alone. As flat tables, so that a
// text costs one lookup a byte.
struct CaseTable {
    char upper[256];
    char lower[256];
};
const CaseTable& case_table();

char upper_char(char c);
char lower_char(char c);
std::string to_upper(std::string_view s);
std::string to_lower(std::string_view s);

// s without its leading and trailing spaces (the space character only).
// Inline: it is taken per line, and most lines are settled by their first and
// last bytes.
inline std::string_view trim_spaces(std::string_view s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && s[b] == ' ')
        ++b;
    while (e > b && s[e - 1] == ' ')
        --e;
    return s.substr(b, e - b);
}

// Empty or spaces only. Inline: most lines are settled by their first byte.
inline bool is_blank(std::string_view s) {
    for (const char c : s)
        if (c != ' ')
            return false;
    return true;
}

} // namespace tabrino
