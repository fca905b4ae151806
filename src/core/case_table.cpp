/*
 * Maps letters between upper and lower case for Windows-1252 text through two 256-entry tables,
 * built once on first use and independent of the locale. The string functions work byte by byte,
 * so they expect one byte per character.
 */
#include "core/case_table.h"

namespace tabrino {

const CaseTable& case_table() {
    static const CaseTable t = [] {
        CaseTable c{};
        // Every byte first maps to itself, so those without a case pair, such as digits, come back
        // unchanged.
        for (int i = 0; i < 256; ++i) {
            c.upper[i] = static_cast<char>(i);
            c.lower[i] = static_cast<char>(i);
        }
        auto pair = [&c](int up, int low) {
            c.upper[low] = static_cast<char>(up);
            c.lower[up] = static_cast<char>(low);
        };
        for (int ch = 'A'; ch <= 'Z'; ++ch)
            pair(ch, ch + 32);
        // Here too the cases lie 32 apart: 0xC9 pairs with 0xE9. The pairs below do not follow
        // that distance.
        for (int ch = 0xC0; ch <= 0xDE; ++ch)
            if (ch != 0xD7) // the multiplication sign has no case
                pair(ch, ch + 32);
        pair(0x8A, 0x9A); // S caron
        pair(0x8C, 0x9C); // OE ligature
        pair(0x8E, 0x9E); // Z caron
        pair(0x9F, 0xFF); // Y diaeresis
        return c;
    }();
    return t;
}

// A plain char may be signed, and 0xE9 would then index at -23; the cast gives 233.
char upper_char(char c) { return case_table().upper[static_cast<unsigned char>(c)]; }

char lower_char(char c) { return case_table().lower[static_cast<unsigned char>(c)]; }

std::string to_upper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = upper_char(c);
    return r;
}

std::string to_lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = lower_char(c);
    return r;
}

} // namespace tabrino
