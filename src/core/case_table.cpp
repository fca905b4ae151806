#include "core/case_table.h"

#include <array>

namespace tabrino {

namespace {

struct Tables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
    Tables() {
        for (int i = 0; i < 256; ++i) {
            upper[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
            lower[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
        }
        auto pair = [this](int up, int low) {
            upper[static_cast<std::size_t>(low)] = static_cast<unsigned char>(up);
            lower[static_cast<std::size_t>(up)] = static_cast<unsigned char>(low);
        };
        for (int c = 'A'; c <= 'Z'; ++c)
            pair(c, c + 32);
        for (int c = 0xC0; c <= 0xDE; ++c)
            if (c != 0xD7) // the multiplication sign has no case
                pair(c, c + 32);
        pair(0x8A, 0x9A); // S caron
        pair(0x8C, 0x9C); // OE ligature
        pair(0x8E, 0x9E); // Z caron
        pair(0x9F, 0xFF); // Y diaeresis
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

} // namespace

char upper_char(char c) {
    return static_cast<char>(tables().upper[static_cast<unsigned char>(c)]);
}

char lower_char(char c) {
    return static_cast<char>(tables().lower[static_cast<unsigned char>(c)]);
}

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

std::string_view trim_spaces(std::string_view s) {
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return {};
    std::size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

bool is_blank(std::string_view s) { return trim_spaces(s).empty(); }

} // namespace tabrino
