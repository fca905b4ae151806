// The picture formatter and the value readers it rests on: a pattern applied
// to values, each value also read as a number and as a date.
//
// Input: byte 0 chooses the locale (bit 0: decimal comma and full-stop groups;
// bit 1: blank groups; bits 2-3: the date order); the rest is lines, the first
// the pattern, the others values.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text_buffer.h"
#include "fuzz_support.h"
#include "methods/reformat/picture_format.h"

using namespace tabrino;

namespace {

bool operator==(const DateTime &a, const DateTime &b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second;
}

void check_number(std::string_view value, const FormatLocale &locale) {
    DecimalNumber n;
    if (!read_number(value, locale, n))
        return;
    // Significant digits only: none leading, none trailing.
    for (char c : n.digits)
        FUZZ_CHECK(c >= '0' && c <= '9');
    FUZZ_CHECK(n.digits.empty() || (n.digits.front() != '0' && n.digits.back() != '0'));
}

void check_date(std::string_view value, const FormatLocale &locale) {
    DateTime d;
    if (!read_date(value, locale, d))
        return;
    // A time alone keeps the base day; any other date lies in years 100 to 9999.
    FUZZ_CHECK((d.year >= 100 && d.year <= 9999) ||
               (d.year == 1899 && d.month == 12 && d.day == 30));
    FUZZ_CHECK(d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31);
    FUZZ_CHECK(d.hour >= 0 && d.hour < 24 && d.minute >= 0 && d.minute < 60 && d.second >= 0 &&
               d.second < 60);
    DateTime back;
    FUZZ_CHECK(date_from_serial(date_serial(d), back));
    FUZZ_CHECK(back == d);
}

// Seconds from the base day's start: a serial's whole days, then its time of
// day, which counts away from zero (-1.25 is 29 December, 6 o'clock).
double timeline(double serial) {
    const double days = std::trunc(serial);
    return days * 86400 + std::fabs(serial - days) * 86400;
}

// A number read as a serial: the date at the nearest second. Years 100 to 9999
// have serials.
void check_serial(std::string_view value) {
    double serial = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), serial);
    if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(serial))
        return;
    DateTime d;
    const double second = 1.0 / 86400;
    if (!date_from_serial(serial, d)) {
        FUZZ_CHECK(serial <= -657435 + second || serial >= 2958466 - second);
        return;
    }
    FUZZ_CHECK(d.year >= 100 && d.year <= 9999);
    FUZZ_CHECK(d.hour >= 0 && d.hour < 24 && d.minute >= 0 && d.minute < 60 && d.second >= 0 &&
               d.second < 60);
    FUZZ_CHECK(std::fabs(timeline(date_serial(d)) - timeline(serial)) <= 0.51);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::uint8_t mode = data[0];
    FormatLocale locale = FormatLocale::plain();
    if ((mode & 1) != 0) {
        locale.decimal_point = ',';
        locale.thousands_separator = '.';
    }
    if ((mode & 2) != 0)
        locale.thousands_separator = ' ';
    locale.date_order = static_cast<DateOrder>((mode >> 2) % 3);

    auto lines = fuzz::pieces(std::string_view(reinterpret_cast<const char *>(data) + 1, size - 1));
    if (lines.empty())
        return 0;
    const Picture picture(lines[0]);
    TextBuffer buffer;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view value = lines[i];
        check_number(value, locale);
        check_date(value, locale);
        check_serial(value);

        // Both outputs append, and agree; a value it cannot read goes out unchanged.
        std::string text = "<";
        const bool formatted = picture.format(value, locale, text);
        buffer.clear();
        buffer.append(">");
        FUZZ_CHECK(picture.format(value, locale, buffer) == formatted);
        FUZZ_CHECK(text.substr(1) == buffer.view().substr(1));
        FUZZ_CHECK(formatted || text.substr(1) == value);
        // The quick path for plain decimals agrees with the general one.
        TextBuffer general;
        FUZZ_CHECK(picture.format_general(value, locale, general) == formatted);
        FUZZ_CHECK(general.view() == buffer.view().substr(1));
        // Written straight when it takes the value, within its room: the same.
        // From a source readable past the value, as a pass reads it, too: its
        // blocks may store sixteen bytes past the room.
        std::string straight(general.size() + 64 + 16, '\0');
        char *const at = straight.data();
        const std::string source = std::string(value) + std::string(32, '9');
        const std::string_view in(source.data(), value.size());
        for (const char *readable : {static_cast<const char *>(nullptr), source.data() + source.size()})
            if (const char *end = picture.format_usual(in, locale, at, at + general.size() + 64, readable))
                FUZZ_CHECK(formatted && std::string_view(at, static_cast<std::size_t>(end - at)) == general.view());
    }
    return 0;
}
