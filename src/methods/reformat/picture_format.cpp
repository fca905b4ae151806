/*
 * Turns a text value into the text a picture such as #,##0.00 or mm/dd/yyyy asks for. The
 * constructor compiles the pattern once into up to three sections of tokens. Each value is then
 * read as a decimal number or a date, given to a section and written out. The number readers keep
 * decimal digits, not a double, so rounding works on what was written. Ordinary amounts and short
 * numeric dates take shorter routes that must give the same text as format_general(), so a change
 * to one route has to be made in the others. The const formatting methods still write to the
 * members scratch_ and number_.
 */
#include "methods/reformat/picture_format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

#include "core/line_blocks.h"

namespace tabrino {

namespace {

// Plain ASCII ranges: the answer does not depend on the C locale and is defined for negative char
// values, which the <cctype> functions do not promise.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Folds the case of A to Z only; any other byte must match exactly, and so must the length, so
// "Febr" equals neither "Feb" nor "February".
bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    return true;
}

// Printing a number beyond this many places from the point would only make a
// huge field out of an exponent typo; such values are not read as numbers.
constexpr long kMaxPoint = 400;

// v in decimal, padded with zeros to `width` digits, written at o; returns the
// end. It writes the larger of its digits and `width`, and nothing beyond.
inline char* put_number(char* o, unsigned long v, std::size_t width) {
    // A value wider than its width is never cut: 7 at width 1 gives "7", 7 at width 2 gives "07",
    // and 12 at width 1 still gives "12".
    if (v < 100 && width <= 2) {
        // Days, months, two-digit years, times and short exponents: the common case.
        if (v < 10 && width < 2) {
            *o = static_cast<char>('0' + v);
            return o + 1;
        }
        o[0] = static_cast<char>('0' + v / 10);
        o[1] = static_cast<char>('0' + v % 10);
        return o + 2;
    }
    // Twenty places hold the largest 64-bit value. The digits come out lowest first, so they are
    // stored from the end backwards and need no reversing.
    char digits[20];
    char* const digits_end = digits + sizeof digits;
    char* d = digits_end;
    // The body runs before the test so that zero still yields one digit.
    do {
        *--d = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    const auto len = static_cast<std::size_t>(digits_end - d);
    for (std::size_t i = len; i < width; ++i)
        *o++ = '0';
    std::memcpy(o, d, len);
    return o + len;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
long days_from_civil(long y, long m, long d) {
    // Years are counted from March, which puts the leap day at the end of the year: January and
    // February belong to the year before, and month lengths before them never vary.
    y -= m <= 2 ? 1 : 0;
    // Rounds down for negative years as well; a plain division would round toward zero and leave
    // yoe outside 0 to 399.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    // Day of the March-based year, from 0: 1 March gives 0 and 1 January gives (153 * 10 + 2) / 5
    // = 306.
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 days make 400 years, and 719468 moves day 0 to 1970-01-01. That date gives era 4, yoe
    // 369 and doy 306, so doe is 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// The inverse of days_from_civil(), with the same March-based years and 400-year eras.
// date_from_serial() relies on the two agreeing for every day it accepts.
void civil_from_days(long z, long& y, long& m, long& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    // Takes the leap days out of the day count before dividing by 365, so that the last day of a
    // leap year does not spill into the next year.
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months from March: 0 is March and 11 is February, hence the shift by 3 or 9 below and the
    // extra year for January and February.
    const long mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2 ? 1 : 0;
}

// Day 0 of the date serials, as a count from 1970-01-01: serial 1 is 1899-12-31 and serial 2 is
// 1900-01-01.
const long kSerialBase = days_from_civil(1899, 12, 30);

// 2000 is a leap year and 1900 is not.
bool leap(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month indexes the table directly, so it must be 1 to 12; the date readers test the month
// earlier in the same condition and rely on its short circuit.
long days_in_month(long y, long m) {
    static constexpr long kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

// A small cursor over the text of a value.
struct Scan {
    // A view, not a copy: the cursor and the words it returns are good only while the value's text
    // lives.
    std::string_view s;
    std::size_t i = 0;

    bool done() const { return i >= s.size(); }
    // Gives a NUL at the end, so callers can compare with a separator without testing the bounds
    // first.
    char peek() const { return i < s.size() ? s[i] : '\0'; }
    void skip_spaces() {
        while (i < s.size() && s[i] == ' ')
            ++i;
    }
    // Up to 9 digits; false when none. `count` is how many were read.
    bool number(long& v, int& count) {
        v = 0;
        count = 0;
        // Nine digits fit a 32-bit long, so the sum cannot overflow.
        while (i < s.size() && is_digit(s[i]) && count < 9) {
            v = v * 10 + (s[i] - '0');
            ++i;
            ++count;
        }
        // A tenth digit fails the whole run; otherwise its tail would be taken for the next part
        // of the date. The cursor has moved even when the result is false.
        return count > 0 && !(i < s.size() && is_digit(s[i]));
    }
    std::string_view word() {
        std::size_t b = i;
        while (i < s.size() && is_letter(s[i]))
            ++i;
        return s.substr(b, i - b);
    }
};

// Gives 1 to 12, or 0 when the word is neither a full month name nor an abbreviation of the
// locale.
int month_from_name(std::string_view w, const FormatLocale& locale) {
    if (w.empty())
        return 0;
    for (int k = 0; k < 12; ++k) {
        auto ku = static_cast<std::size_t>(k);
        if (equal_ignoring_case(w, locale.month_names[ku]) ||
            equal_ignoring_case(w, locale.month_abbreviations[ku]))
            return k + 1;
    }
    return 0;
}

// One or two digits fall in 1930 to 2029: 29 is 2029 and 30 is 1930. Four digits stand as they are
// from 100 on; 0097 and three-digit years are refused.
bool year_from(long v, int digits, long& year) {
    if (digits <= 2) {
        year = v < 30 ? 2000 + v : 1900 + v;
        return true;
    }
    if (digits == 4 && v >= 100) {
        year = v;
        return true;
    }
    return false;
}

// The date part of a value; the cursor stands after it on success.
bool read_date_part(Scan& c, const FormatLocale& locale, long& y, long& m, long& d) {
    // Only the form is settled here: 31 February passes, and read_date() checks the calendar
    // afterwards. On false the cursor may stand anywhere and some of y, m and d may be set.
    long a = 0, b = 0, e = 0;
    int na = 0, nb = 0, ne = 0;
    if (c.number(a, na)) {
        char sep = c.peek();
        if (sep != '/' && sep != '-' && sep != '.' && sep != ' ')
            return false;
        ++c.i;
        if (sep == ' ')
            c.skip_spaces();
        // Kept so that the cursor can return here when the second part is a month name and not a
        // number. After a space only a name is tried: "7 2 1997" is no date.
        std::size_t mark = c.i;
        if (sep != ' ' && c.number(b, nb)) {
            // Numeric date: three numbers with one separator.
            if (c.peek() != sep)
                return false;
            ++c.i;
            if (!c.number(e, ne))
                return false;
            // A first number of three digits or more must be a four-digit year, whatever the
            // locale's order: 1997-02-07 is 7 February everywhere.
            if (na >= 3) {
                if (na != 4 || nb > 2 || ne > 2)
                    return false;
                y = a;
                m = b;
                d = e;
                return true;
            }
            if (nb > 2)
                return false;
            // With short numbers the locale decides: 2/7/1997 is 7 February for month first and 2
            // July for day first.
            switch (locale.date_order) {
            case DateOrder::MonthDayYear: m = a, d = b; return ne != 3 && year_from(e, ne, y);
            case DateOrder::DayMonthYear: d = a, m = b; return ne != 3 && year_from(e, ne, y);
            case DateOrder::YearMonthDay:
                m = b, d = e;
                return ne <= 2 && year_from(a, na, y);
            }
            return false;
        }
        c.i = mark;
        // Day, month name, year: 7-Feb-1997, 7 Feb 1997.
        if (na > 2)
            return false;
        int month = month_from_name(c.word(), locale);
        if (month == 0)
            return false;
        // The separator after the name may differ from the one before it, but there must be one:
        // 7-Feb 1997 is read, 7-Feb1997 is not.
        if (c.peek() == '-' || c.peek() == '/')
            ++c.i;
        else if (c.peek() == ' ')
            c.skip_spaces();
        else
            return false;
        if (!c.number(e, ne) || ne == 3 || !year_from(e, ne, y))
            return false;
        d = a;
        m = month;
        return true;
    }
    // Month name, day, year: Feb 7, 1997.
    int month = month_from_name(c.word(), locale);
    if (month == 0)
        return false;
    // Takes an abbreviation's full stop, as in Feb. 7, 1997. The comma after the day is optional
    // in the same way.
    if (c.peek() == '.')
        ++c.i;
    c.skip_spaces();
    if (!c.number(b, nb) || nb > 2)
        return false;
    if (c.peek() == ',')
        ++c.i;
    c.skip_spaces();
    if (!c.number(e, ne) || ne == 3 || !year_from(e, ne, y))
        return false;
    m = month;
    d = b;
    return true;
}

// Reads h:mm or h:mm:ss with an optional AM, PM, A or P. It sets the three time members of t on
// success only and leaves its date alone, so read_date() can fill the date first.
bool read_time_part(Scan& c, DateTime& t) {
    long h = 0, mi = 0, se = 0;
    int n = 0;
    // The colon is required, so a bare 14 is left to be read as a number.
    if (!c.number(h, n) || n > 2 || c.peek() != ':')
        return false;
    ++c.i;
    if (!c.number(mi, n) || n != 2)
        return false;
    if (c.peek() == ':') {
        ++c.i;
        if (!c.number(se, n) || n != 2)
            return false;
    }
    c.skip_spaces();
    std::size_t before = c.i;
    std::string_view w = c.word();
    if (!w.empty()) {
        bool pm = equal_ignoring_case(w, "PM") || equal_ignoring_case(w, "P");
        bool am = equal_ignoring_case(w, "AM") || equal_ignoring_case(w, "A");
        // A day-half mark needs an hour of 1 to 12: 14:30 PM is refused.
        if ((!pm && !am) || h < 1 || h > 12)
            return false;
        // The remainder turns 12 into 0 first, so 12 AM becomes 0, 12 PM becomes 12 and 3 PM
        // becomes 15.
        h = h % 12 + (pm ? 12 : 0);
    } else {
        c.i = before;
    }
    if (h > 23 || mi > 59 || se > 59)
        return false;
    t.hour = static_cast<int>(h);
    t.minute = static_cast<int>(mi);
    t.second = static_cast<int>(se);
    return true;
}

// Removes spaces only; a tab stays and makes the readers refuse the value.
std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Rounds the magnitude 0.digits x 10^point to `places` decimals, half away from
// zero, on the written digits.
void round_to(DecimalNumber& n, long places) {
    if (n.digits.empty())
        return;
    // How many of the stored digits survive. For 12.345 at two places the digits are 12345 and the
    // point is 2, so 4 stay and the fifth, a 5, rounds up to 12.35.
    long keep = n.point + places;
    // The first digit lies more than one place beyond the last one kept, so the value rounds to
    // zero: 0.004 at one place. At exactly 0 the first digit still decides: 0.6 at no places
    // becomes 1.
    if (keep < 0) {
        n.digits.clear();
        return;
    }
    auto k = static_cast<std::size_t>(keep);
    if (k >= n.digits.size())
        return;
    bool up = n.digits[k] >= '5';
    n.digits.resize(k);
    if (up) {
        // The carry runs back over nines. When it leaves the front, a new 1 is inserted and the
        // point moves: 9.996 at two places turns 999 into 1000 with the point at 2, which is 10.
        std::size_t i = k;
        while (i > 0 && n.digits[i - 1] == '9') {
            n.digits[i - 1] = '0';
            --i;
        }
        if (i == 0) {
            n.digits.insert(n.digits.begin(), '1');
            ++n.point;
        } else {
            ++n.digits[i - 1];
        }
    }
    // Restores the form read_number() gives, without trailing zeros; a number rounded away
    // entirely ends with no digits.
    while (!n.digits.empty() && n.digits.back() == '0')
        n.digits.pop_back();
}

// Spells the number as a point, its digits and an exponent, for instance .354685e5 for 35468.5,
// and lets from_chars round it to the nearest double.
double to_double(const DecimalNumber& n) {
    if (n.digits.empty())
        return 0.0;
    char buf[64];
    // Thirty digits are more than a double can tell apart, and with the point and the exponent
    // they stay within the buffer.
    std::size_t len = std::min<std::size_t>(n.digits.size(), 30);
    buf[0] = '.';
    std::memcpy(buf + 1, n.digits.data(), len);
    char* end = buf + 1 + len;
    *end++ = 'e';
    end = std::to_chars(end, buf + sizeof buf, n.point).ptr;
    double v = 0.0;
    std::from_chars(buf, end, v);
    return n.negative ? -v : v;
}

// to_chars gives the shortest text that reads back as the same double, so no binary noise reaches
// the picture. It writes a full stop in any locale, hence plain() and not the caller's locale.
void from_double(double v, DecimalNumber& n) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    read_number(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)), FormatLocale::plain(),
                n);
}

} // namespace

// The member defaults; from_system() starts from the same ones and replaces those the system gives
// in a usable form.
FormatLocale FormatLocale::plain() { return FormatLocale{}; }

FormatLocale FormatLocale::from_system() {
    FormatLocale f;
    // Builds the locale the environment asks for as an object of its own, so the program's global
    // locale stays as it is. When it cannot be had, the defaults are returned.
    locale_t loc = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr))
        return f;
    // Only single-byte texts fit our 8-bit files; anything else keeps the default.
    auto single = [](const char* s, char& out) {
        if (s == nullptr)
            return;
        std::string_view v(s);
        if (v.size() == 1)
            out = v[0];
        else if (v == "\xC2\xA0" || v == "\xE2\x80\xAF")
            out = ' '; // no-break spaces of UTF-8 locales
    };
    // Names are taken one at a time: a month name with a byte above 0x7F keeps its default while
    // its neighbours still come from the system.
    auto ascii = [](const char* s, std::string& out) {
        if (s == nullptr || *s == '\0')
            return;
        std::string_view v(s);
        if (std::all_of(v.begin(), v.end(), [](char c) { return static_cast<unsigned char>(c) < 128; }))
            out.assign(v);
    };
    const char* point = nl_langinfo_l(RADIXCHAR, loc);
    const char* sep = nl_langinfo_l(THOUSEP, loc);
    single(point, f.decimal_point);
    // The C and POSIX locales group nothing; they keep the comma of the examples.
    if (sep != nullptr && *sep != '\0')
        single(sep, f.thousands_separator);
    // With one character for both, 1,234 could not be told from a decimal. A comma as decimal
    // point then gets a full stop for grouping, and any other point gets a comma.
    if (f.thousands_separator == f.decimal_point)
        f.thousands_separator = f.decimal_point == ',' ? '.' : ',';
    // Only the order of the parts in the system's date format matters: %d.%m.%Y puts the day first
    // and %Y-%m-%d the year. A format with none of these codes finds npos for each, no comparison
    // holds, and the default order stays.
    std::string_view dfmt = nl_langinfo_l(D_FMT, loc);
    auto pos = [&](std::initializer_list<std::string_view> keys) {
        std::size_t best = std::string_view::npos;
        for (auto k : keys)
            best = std::min(best, dfmt.find(k));
        return best;
    };
    std::size_t pd = pos({"%d", "%e"}), pm = pos({"%m", "%b", "%B"}), py = pos({"%y", "%Y"});
    if (py < pm && py < pd)
        f.date_order = DateOrder::YearMonthDay;
    else if (pd < pm)
        f.date_order = DateOrder::DayMonthYear;
    // The items are listed one by one because their constants are not promised to be consecutive.
    static constexpr nl_item kMon[] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                       MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
    static constexpr nl_item kAbMon[] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                         ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
    static constexpr nl_item kDay[] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
    static constexpr nl_item kAbDay[] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4,
                                         ABDAY_5, ABDAY_6, ABDAY_7};
    for (std::size_t i = 0; i < 12; ++i) {
        ascii(nl_langinfo_l(kMon[i], loc), f.month_names[i]);
        ascii(nl_langinfo_l(kAbMon[i], loc), f.month_abbreviations[i]);
    }
    for (std::size_t i = 0; i < 7; ++i) {
        ascii(nl_langinfo_l(kDay[i], loc), f.day_names[i]);
        ascii(nl_langinfo_l(kAbDay[i], loc), f.day_abbreviations[i]);
    }
    // Freed last: the pointers from nl_langinfo_l and the view of the date format reach into this
    // locale's data, while f holds copies.
    freelocale(loc);
    return f;
}

bool read_number(std::string_view text, const FormatLocale& locale, DecimalNumber& out) {
    out.negative = false;
    out.digits.clear();
    out.point = 0;
    // The shape is checked before any digit is kept, so that the many values that
    // are no numbers (dates first of all) cost only a look.
    std::string_view s = trim_blanks(text);
    const std::size_t n = s.size();
    std::size_t i = 0;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        out.negative = s[i] == '-';
        ++i;
    }
    const std::size_t int_begin = i;
    bool any = false;
    bool grouped = false;
    // Each separator is checked by looking ahead, so the scan stops at one that does not have
    // exactly three digits after it, and the leftover text then refuses the value.
    while (i < n) {
        char c = s[i];
        if (is_digit(c)) {
            ++i;
            any = true;
        } else if (c == locale.thousands_separator && any && c != locale.decimal_point &&
                   i + 3 < n && is_digit(s[i + 1]) && is_digit(s[i + 2]) && is_digit(s[i + 3]) &&
                   !(i + 4 < n && is_digit(s[i + 4]))) {
            // A separator groups exactly three digits; "1,2" is no number.
            ++i;
            grouped = true;
        } else {
            break;
        }
    }
    const std::size_t int_end = i;
    std::size_t frac_begin = i, frac_end = i;
    // A point without digits after it is accepted behind a whole number, so "5." is 5. A lone "."
    // has no digit at all and is refused below.
    if (i < n && s[i] == locale.decimal_point) {
        ++i;
        std::size_t end = i;
        while (end < n && is_digit(s[end]))
            ++end;
        if (end > i) {
            frac_begin = i;
            frac_end = end;
            any = true;
            i = end;
        }
    }
    if (!any)
        return false;
    long exponent = 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        bool neg = false;
        if (j < n && (s[j] == '+' || s[j] == '-'))
            neg = s[j++] == '-';
        // An E must be followed by digits: 5E and 5E+ are no numbers.
        if (j >= n || !is_digit(s[j]))
            return false;
        while (j < n && is_digit(s[j])) {
            // Stops the sum at six digits so that a long exponent cannot overflow; the remaining
            // digits are still consumed, and the limit on the point refuses such a value at the
            // end.
            if (exponent < 100000)
                exponent = exponent * 10 + (s[j] - '0');
            ++j;
        }
        exponent = neg ? -exponent : exponent;
        i = j;
    }
    // The whole text has to be used up: 12 kg and 2/7/1997 fail here.
    if (i != n)
        return false;

    if (!grouped) {
        out.digits.assign(s.data() + int_begin, int_end - int_begin);
    } else {
        for (std::size_t k = int_begin; k < int_end; ++k)
            if (is_digit(s[k]))
                out.digits.push_back(s[k]);
    }
    // Counted before the leading zeros go, because the point is measured from the first digit
    // written. For 0.0025 that is 1 whole digit less 3 leading zeros, giving -2.
    const auto int_digits = static_cast<long>(out.digits.size());
    out.digits.append(s.data() + frac_begin, frac_end - frac_begin);
    std::size_t lead = 0;
    while (lead < out.digits.size() && out.digits[lead] == '0')
        ++lead;
    out.digits.erase(0, lead);
    while (!out.digits.empty() && out.digits.back() == '0')
        out.digits.pop_back();
    out.point = int_digits - static_cast<long>(lead) + exponent;
    // Zero has no digits and its point at 0, whatever exponent was written. A minus sign is still
    // recorded, so writers ask whether the number is zero before they print it.
    if (out.digits.empty()) {
        out.point = 0;
        return true;
    }
    return out.point <= kMaxPoint && out.point >= -kMaxPoint;
}

namespace {

// The shape of the most common date, two short numbers and a year with one
// separator (2/7/1997, 07-02-97), read without the general scanner. It and
// read_short_date() are built into their callers: a date of a reformat pass
// then takes no call per part.
[[gnu::always_inline]] inline bool short_numeric_date(std::string_view s, long& a, long& b, long& e,
                                                      std::size_t& year_digits) {
    const char* p = s.data();
    const char* const end = p + s.size();
    // Takes one digit or two. A third is left in place and then fails as a separator, so
    // 123/4/1997 does not match.
    auto two = [&p, end](long& v) {
        if (p == end || !is_digit(*p))
            return false;
        v = *p++ - '0';
        if (p != end && is_digit(*p))
            v = v * 10 + (*p++ - '0');
        return true;
    };
    if (!two(a) || p == end)
        return false;
    const char sep = *p++;
    // The tests run left to right, and the end is checked before the second separator is read.
    // Both separators have to be the same character.
    if ((sep != '/' && sep != '-' && sep != '.') || !two(b) || p == end || *p++ != sep)
        return false;
    // All that is left must be the year, with exactly 2 or 4 digits. A trailing space or a time
    // makes the length differ and sends the value to the general reader.
    year_digits = static_cast<std::size_t>(end - p);
    auto digit = [p](std::size_t i) { return static_cast<long>(p[i] - '0'); };
    if (year_digits == 2) {
        if (!is_digit(p[0]) || !is_digit(p[1]))
            return false;
        e = digit(0) * 10 + digit(1);
        return true;
    }
    if (year_digits == 4) {
        if (!is_digit(p[0]) || !is_digit(p[1]) || !is_digit(p[2]) || !is_digit(p[3]))
            return false;
        e = ((digit(0) * 10 + digit(1)) * 10 + digit(2)) * 10 + digit(3);
        return true;
    }
    return false;
}

// Invalid is kept apart from NotShort so that read_date() can stop at once: 2/30/1997 has the
// short shape, and no other reader would make a date of it.
enum class ShortDate { NotShort, Invalid, Valid };

// A date of the shape short_numeric_date() reads, by the locale's order of day
// and month: NotShort for another text; Invalid when it names no day (out is
// then unchanged); out otherwise holds it, at midnight.
[[gnu::always_inline]] inline ShortDate read_short_date(std::string_view s, const FormatLocale& locale, DateTime& out) {
    long a = 0, b = 0, e = 0, y = 0;
    std::size_t year_digits = 0;
    // A year-first locale never takes this route: there 97/02/07 begins with its year, which
    // read_date_part() sorts out.
    if (locale.date_order == DateOrder::YearMonthDay || !short_numeric_date(s, a, b, e, year_digits))
        return ShortDate::NotShort;
    if (!year_from(e, static_cast<int>(year_digits), y))
        return ShortDate::Invalid;
    // For 2/7/1997, a is 2 and b is 7: month 2 and day 7 when the month comes first, the reverse
    // otherwise.
    const long m = locale.date_order == DateOrder::MonthDayYear ? a : b;
    const long d = locale.date_order == DateOrder::MonthDayYear ? b : a;
    // Every month has 28 days: only a later day needs the calendar.
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1 || (d > 28 && d > days_in_month(y, m)))
        return ShortDate::Invalid;
    out = DateTime{};
    out.year = static_cast<int>(y);
    out.month = static_cast<int>(m);
    out.day = static_cast<int>(d);
    return ShortDate::Valid;
}

} // namespace

// Reads a date, a date and time, or a time alone, and writes out only on success. Callers can rely
// on a month of 1 to 12 and a day that exists, and on a year of 100 to 9999 whenever a date was
// given.
bool read_date(std::string_view text, const FormatLocale& locale, DateTime& out) {
    Scan c{trim_blanks(text)};
    // A longer text is turned away before any scanning.
    if (c.s.empty() || c.s.size() > 64)
        return false;
    switch (read_short_date(c.s, locale, out)) {
    case ShortDate::Valid: return true;
    case ShortDate::Invalid: return false;
    case ShortDate::NotShort: break;
    }
    DateTime t;
    long y = 1899, m = 12, d = 30;
    // A time alone keeps the base date.
    Scan time_only = c;
    // Tried on a copy of the cursor, so that a failure leaves c at the start for the date reader;
    // t is still untouched then, too.
    if (read_time_part(time_only, t) && (time_only.skip_spaces(), time_only.done())) {
        out = t;
        return true;
    }
    if (!read_date_part(c, locale, y, m, d))
        return false;
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1 || d > days_in_month(y, m))
        return false;
    t.year = static_cast<int>(y);
    t.month = static_cast<int>(m);
    t.day = static_cast<int>(d);
    if (!c.done()) {
        // A time must be set off from the date by a space.
        if (c.peek() != ' ')
            return false;
        c.skip_spaces();
        if (!c.done() && !read_time_part(c, t))
            return false;
        c.skip_spaces();
        if (!c.done())
            return false;
    }
    out = t;
    return true;
}

// Before day 0 the time of day counts away from zero, so the fraction is subtracted: 1899-12-29
// 06:00 is -1.25, while 1900-01-01 12:00 is 2.5. date_from_serial() undoes exactly this.
double date_serial(const DateTime& d) {
    long days = days_from_civil(d.year, d.month, d.day) - kSerialBase;
    double frac = (d.hour * 3600.0 + d.minute * 60.0 + d.second) / 86400.0;
    return days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
}

bool date_from_serial(double serial, DateTime& out) {
    // Years 100 to 9999, as the readers accept: 1 January 100 (with any time of
    // day) up to the day before 1 January 10000.
    constexpr long kFirstDay = -657434;
    // The serial of 1 January 10000, itself excluded.
    constexpr long kEndDay = 2958466;
    // The lower bound is one day further down because times count away from zero: -657434.75 is
    // still 1 January 100, at 18:00. Written as a negated test, it refuses a NaN as well.
    if (!(serial > kFirstDay - 1 && serial < kEndDay))
        return false;
    double whole = std::trunc(serial);
    // The fraction's size alone gives the time: -1.25 is day -1 at 21600 seconds, 06:00. Rounding
    // to whole seconds can give 86400, handled next.
    auto secs = static_cast<long>(std::llround(std::fabs(serial - whole) * 86400.0));
    auto days = static_cast<long>(whole);
    if (secs >= 86400) {
        // Rounded up to midnight: the next day, below zero too, where the time
        // of day counts away from zero.
        secs -= 86400;
        // 2.999999 rounds to 86400 seconds and becomes day 3 at midnight. On the last day this can
        // pass the end of the range, hence the second check.
        ++days;
        if (days >= kEndDay)
            return false;
    }
    long y = 0, m = 0, d = 0;
    civil_from_days(days + kSerialBase, y, m, d);
    out.year = static_cast<int>(y);
    out.month = static_cast<int>(m);
    out.day = static_cast<int>(d);
    out.hour = static_cast<int>(secs / 3600);
    out.minute = static_cast<int>(secs / 60 % 60);
    out.second = static_cast<int>(secs % 60);
    return true;
}

// Splits the pattern at semicolons outside quotes and not behind a backslash. The loop runs one
// step past the end so that the last section closes like the others; even an empty pattern
// therefore has a section, and sections_[0] can be used without a check.
Picture::Picture(std::string_view pattern) {
    std::size_t begin = 0;
    bool quoted = false;
    for (std::size_t i = 0; i <= pattern.size(); ++i) {
        if (i < pattern.size()) {
            char c = pattern[i];
            if (c == '"') {
                quoted = !quoted;
                continue;
            }
            if (!quoted && c == '\\') {
                if (i + 1 < pattern.size())
                    ++i;
                continue;
            }
            if (quoted || c != ';')
                continue;
        }
        // Sections after the third are ignored.
        if (sections_.size() < 3) {
            sections_.emplace_back();
            parse_section(pattern.substr(begin, std::min(i, pattern.size()) - begin), sections_.back());
        }
        begin = i + 1;
    }
    date_first_ = sections_[0].date && !sections_[0].number;
    const Section& first = sections_[0];
    // With one section there is nothing to choose by sign or zero, and a plain layout has no
    // percent or exponent, so format() may try the quick number route.
    quick_number_ = sections_.size() == 1 && first.number && first.plain_layout;
    // Has to follow quick_number_, which it reads, and the parsing, since it copies from the
    // finished literals.
    plan_amount_blocks();
    for (Section& s : sections_)
        if (s.date && !s.number)
            plan_fixed_date(s);
}

// Prepares a section whose dates all have the same length: a block with the literals in place, and
// slots for the digits. For mm/dd/yyyy the size is 10, with the month at 0, the day at 3 and the
// year at 6. Any early return leaves date_slots empty, which sends the section through the general
// part of format_date().
void Picture::plan_fixed_date(Section& s) const {
    std::size_t size = 0;
    std::vector<DateSlot> slots;
    // Adds first and tests afterwards, so after a success size is the end of the new piece and its
    // start is size less its length.
    auto fits = [&size](std::size_t n) { return (size += n) <= kFixedDate; };
    for (const Token& t : s.tokens) {
        switch (t.kind) {
        case Kind::Literal:
            if (!fits(t.b))
                return;
            std::copy_n(literals_.data() + t.a, t.b, s.fixed_date.data() + size - t.b);
            break;
        case Kind::Day:
        case Kind::Month:
            // d and m print one digit or two; ddd and mmm print names.
            if (t.a != 2 || !fits(2))
                return;
            slots.push_back({static_cast<std::uint8_t>(size - 2), t.kind == Kind::Day ? std::uint8_t{0} : std::uint8_t{1}, 2});
            break;
        case Kind::Year: {
            // The same widths format_date() prints: y and yy give two digits, yyy and yyyy give
            // four.
            const std::uint8_t width = t.a <= 2 ? 2 : 4;
            if (!fits(width))
                return;
            slots.push_back({static_cast<std::uint8_t>(size - width), 2, width});
            break;
        }
        default: return; // a time
        }
    }
    if (slots.empty())
        return;
    // Stored only once every token has been accepted, so a half-built plan is never used.
    s.fixed_date_size = size;
    s.date_slots = std::move(slots);
}

// format_date() for a section plan_fixed_date() takes, and a year of 100 to
// 9999 (every date the readers accept). Built into its callers, as the readers are.
[[gnu::always_inline]] inline char* Picture::put_fixed_date(const Section& s, const DateTime& d, char* const o) {
    // Two digits at a time from a table: one load and one store per number.
    static constexpr auto kPairs = [] {
        // Holds 00 to 99 one after the other; the pair for n starts at 2 * n, so every number
        // looked up must be below 100.
        std::array<char, 200> pairs{};
        for (std::size_t i = 0; i < 100; ++i) {
            pairs[2 * i] = static_cast<char>('0' + i / 10);
            pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
        return pairs;
    }();
    const auto year = static_cast<unsigned>(d.year);
    const auto day = static_cast<unsigned>(d.day);
    const auto month = static_cast<unsigned>(d.month);
    // Copies the full block whatever the date's length, so the output needs kFixedDate bytes of
    // room. The slots are then filled over it, and the returned end counts only the section's own
    // size.
    std::memcpy(o, s.fixed_date.data(), kFixedDate);
    for (const DateSlot& slot : s.date_slots) {
        char* at = o + slot.at;
        // A four-digit year goes out as two pairs: for 1997, 19 here and 97 below.
        if (slot.width == 4) {
            std::memcpy(at, kPairs.data() + 2 * (year / 100), 2);
            at += 2;
        }
        // By slot part: the low two digits of the day, the month, the year;
        // chosen in registers, not read back from an array just stored.
        const unsigned low = slot.part == 0 ? day : slot.part == 1 ? month : year % 100;
        std::memcpy(at, kPairs.data() + 2 * low, 2);
    }
    return o + s.fixed_date_size;
}

void Picture::write_fixed_date(const Section& s, const DateTime& d, TextBuffer& out) {
    // Reserves the full block that is copied; set_end() then keeps only the bytes of the date.
    out.set_end(put_fixed_date(s, d, out.room(kFixedDate)));
}

// Works in passes that build on each other: decide whether the section is numeric, make the
// tokens, turn some months into minutes, settle the commas, then add up the sizes and the layout
// the writers rely on.
void Picture::parse_section(std::string_view text, Section& s) {
    s.empty = text.empty();
    auto push_literal = [&](std::string_view lit) {
        if (lit.empty())
            return;
        // Neighbouring literals become one token if their text also adjoins in literals_, which
        // all sections share; the token holds an offset and a length into it.
        if (!s.tokens.empty() && s.tokens.back().kind == Kind::Literal &&
            s.tokens.back().a + s.tokens.back().b == literals_.size()) {
            s.tokens.back().b += static_cast<std::uint32_t>(lit.size());
        } else {
            s.tokens.push_back({Kind::Literal, static_cast<std::uint32_t>(literals_.size()),
                                static_cast<std::uint32_t>(lit.size())});
        }
        literals_.append(lit);
    };
    // A section with digit placeholders formats numbers; its letters are literal.
    {
        // Must be known before any token is made, since it decides how letters are read: in "d0"
        // the d is printed as a letter, in "dd" it is the day.
        bool q = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (c == '"')
                q = !q;
            else if (!q && c == '\\')
                ++i;
            else if (!q && (c == '0' || c == '#'))
                s.number = true;
        }
    }
    bool after_point = false;
    bool in_exp = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            std::size_t close = text.find('"', i + 1);
            // A quote that is not closed runs to the end of the section.
            if (close == std::string_view::npos)
                close = text.size();
            push_literal(text.substr(i + 1, close - i - 1));
            i = close;
            continue;
        }
        if (c == '\\') {
            // A backslash prints the next character as it is; at the very end it prints nothing.
            if (i + 1 < text.size())
                push_literal(text.substr(++i, 1));
            continue;
        }
        if (s.number) {
            if (c == '0' || c == '#') {
                // Placeholders after the E make no tokens. Their zeros set the least number of
                // exponent digits, and # adds nothing.
                if (in_exp) {
                    s.exp_zeros += c == '0' ? 1 : 0;
                    continue;
                }
                s.tokens.push_back({c == '0' ? Kind::Zero : Kind::Hash});
                if (!after_point) {
                    ++s.int_places;
                    s.int_zeros += c == '0' ? 1 : 0;
                } else {
                    // frac_zeros is the position of the last 0 place, not a count of zeros: 0.0#0
                    // gives 3, so none of its three places can be dropped.
                    ++s.frac_places;
                    if (c == '0')
                        s.frac_zeros = s.frac_places;
                }
            } else if (c == '.' && !after_point && !in_exp) {
                after_point = true;
                s.point = true;
                s.tokens.push_back({Kind::Point});
            } else if (c == ',' && !after_point && !in_exp) {
                // A provisional token: what the comma means depends on what follows it and is
                // settled in a later pass.
                s.tokens.push_back({Kind::Grouping});
            } else if (c == '%') {
                // Every percent sign counts, and each one multiplies the value by 100.
                ++s.percent;
                s.tokens.push_back({Kind::Percent});
            } else if ((c == 'E' || c == 'e') && !in_exp && i + 1 < text.size() &&
                       (text[i + 1] == '+' || text[i + 1] == '-') &&
                       (s.int_places + s.frac_places) > 0) {
                // Reached only with a digit placeholder before the E and a sign after it; any
                // other E is printed. The token's a is 1 when a plus is to be shown, its b is 1
                // for a capital E.
                in_exp = true;
                s.exponent = true;
                s.tokens.push_back({Kind::Exponent, text[i + 1] == '+' ? 1u : 0u,
                                    c == 'E' ? 1u : 0u});
                ++i;
            } else {
                push_literal(text.substr(i, 1));
            }
            continue;
        }
        char l = ascii_lower(c);
        if (l == 'a') {
            std::string_view rest = text.substr(i);
            if (rest.size() >= 5 && equal_ignoring_case(rest.substr(0, 5), "am/pm")) {
                // The number is the row of kStyles in format_date(); the first letter's case
                // decides for the whole mark.
                s.tokens.push_back({Kind::AmPm, c == 'A' ? 0u : 1u});
                // Holds for the whole section, so an hour that stands before the mark is printed
                // on the twelve-hour clock too.
                s.twelve_hour = s.date = true;
                i += 4;
                continue;
            }
            if (rest.size() >= 3 && equal_ignoring_case(rest.substr(0, 3), "a/p")) {
                s.tokens.push_back({Kind::AmPm, c == 'A' ? 2u : 3u});
                s.twelve_hour = s.date = true;
                i += 2;
                continue;
            }
        }
        Kind k = Kind::Literal;
        switch (l) {
        case 'd': k = Kind::Day; break;
        case 'm': k = Kind::Month; break;
        case 'y': k = Kind::Year; break;
        case 'h': k = Kind::Hour; break;
        case 'n': k = Kind::Minute; break;
        case 's': k = Kind::Second; break;
        default: break;
        }
        if (k == Kind::Literal) {
            push_literal(text.substr(i, 1));
            continue;
        }
        // A run is one token, upper and lower case mixed, and counts as at most 4 letters.
        std::uint32_t run = 1;
        while (i + 1 < text.size() && ascii_lower(text[i + 1]) == l) {
            ++run;
            ++i;
        }
        s.tokens.push_back({k, std::min<std::uint32_t>(run, 4)});
        s.date = true;
        // Noted so that format_date() works out the weekday only for sections that print its name.
        s.weekday = s.weekday || (k == Kind::Day && run >= 3);
    }

    // An m or mm right after an hour, or right before a second, means minutes.
    auto neighbour = [&](std::size_t at, int step) -> Kind {
        // Steps over literals to the nearest other token, so the colon in h:mm does not hide the
        // hour. Gives Literal when there is none on that side.
        for (auto j = static_cast<long>(at) + step; j >= 0 && j < static_cast<long>(s.tokens.size());
             j += step) {
            Kind k = s.tokens[static_cast<std::size_t>(j)].kind;
            if (k != Kind::Literal)
                return k;
        }
        return Kind::Literal;
    };
    for (std::size_t j = 0; j < s.tokens.size(); ++j) {
        Token& t = s.tokens[j];
        // In mm/dd/yyyy hh:mm the first mm stays the month, as a day follows it, and the second
        // becomes minutes because an hour stands before it. mmm and mmmm stay month names.
        if (t.kind == Kind::Month && t.a <= 2 &&
            (neighbour(j, -1) == Kind::Hour || neighbour(j, 1) == Kind::Second))
            t.kind = Kind::Minute;
    }

    // Commas: between integer placeholders they group; after the last one they
    // divide by a thousand each; anywhere else they are printed.
    for (std::size_t j = 0; j < s.tokens.size(); ++j) {
        if (s.tokens[j].kind != Kind::Grouping)
            continue;
        bool before = false, after = false;
        for (std::size_t k = 0; k < j; ++k)
            before = before || s.tokens[k].kind == Kind::Zero || s.tokens[k].kind == Kind::Hash;
        // Stops at the point or exponent, because only whole-number places count. So #,##0 groups,
        // the comma in "0,.0" divides by a thousand, and the one in ",0" is printed.
        for (std::size_t k = j + 1; k < s.tokens.size(); ++k) {
            Kind kk = s.tokens[k].kind;
            if (kk == Kind::Point || kk == Kind::Exponent)
                break;
            after = after || kk == Kind::Zero || kk == Kind::Hash;
        }
        if (before && after) {
            s.grouping = true;
        } else if (before) {
            ++s.scale;
        } else {
            Token lit{Kind::Literal, static_cast<std::uint32_t>(literals_.size()), 1};
            literals_.push_back(',');
            s.tokens[j] = lit;
        }
    }

    // Upper bounds for format_date()'s single reservation. An hour counts 4 because hhhh pads to
    // four digits. Month and day names are left out, as their length depends on the locale and the
    // date.
    for (const Token& t : s.tokens) {
        switch (t.kind) {
        case Kind::Literal: s.date_bytes += t.b; break;
        case Kind::Day:
        case Kind::Month:
            s.names = s.names || t.a >= 3;
            s.date_bytes += t.a >= 3 ? 0 : 2;
            break;
        case Kind::Year:
        case Kind::Hour: s.date_bytes += 4; break;
        case Kind::Minute:
        case Kind::Second:
        case Kind::AmPm: s.date_bytes += 2; break;
        default: break;
        }
    }

    if (s.number) {
        // These starting values make first < last false when a section has nothing but literals.
        std::size_t first = s.tokens.size(), last = 0;
        bool plain = true;
        for (std::size_t j = 0; j < s.tokens.size(); ++j) {
            Kind k = s.tokens[j].kind;
            if (k == Kind::Percent || k == Kind::Exponent)
                plain = false;
            if (k != Kind::Literal) {
                first = std::min(first, j);
                last = j + 1;
            }
        }
        // A literal inside the digits, as in 000-0000, rules out the plain layout. For $#,##0.00
        // the digits run from token 1 to the end, and only the $ counts as literal bytes.
        for (std::size_t j = first; j < last; ++j)
            plain = plain && s.tokens[j].kind != Kind::Literal;
        s.plain_layout = plain && first < last;
        s.digits_begin = first;
        s.digits_end = last;
        for (std::size_t j = 0; j < s.tokens.size(); ++j)
            if (j < first || j >= last)
                s.literal_bytes += s.tokens[j].b;
    }
}

// Lays out 0.digits x 10^point, which the caller has already scaled and rounded to the section's
// places. Both format_number() and format_quick_number() end here, which keeps their results
// alike.
void Picture::write_plain(const Section& s, const char* digits, std::size_t n, long point, bool minus,
                          const FormatLocale& locale, TextBuffer& out) const {
    // Read once: the stores through the output's char pointer could alias them.
    const bool grouping = s.grouping;
    const char separator = locale.thousands_separator;
    // A value below 1 has no whole digits: 0.5 prints as 0.5 under 0.0, where the padding supplies
    // the zero, and as .5 under #.0.
    const std::size_t int_len = point > 0 ? static_cast<std::size_t>(point) : 0;
    const auto zeros = static_cast<std::size_t>(s.int_zeros);
    const std::size_t pad = zeros > int_len ? zeros - int_len : 0;
    const std::size_t total = int_len + pad;
    auto frac_digit = [digits, point, n](long i) {
        // A negative position is a zero between the point and the first digit: 0.05 is the digit 5
        // with point -1, so its first decimal is 0 and its second 5.
        const long at = point + i;
        return at >= 0 && static_cast<std::size_t>(at) < n ? digits[at] : '0';
    };
    // '#' places after the last '0' drop their trailing zeros.
    long frac_shown = s.frac_places;
    while (frac_shown > s.frac_zeros && frac_digit(frac_shown - 1) == '0')
        --frac_shown;

    // Room for the most this can write: sign, literals, whole digits, a separator for every three,
    // point and decimals. The stores below are not checked one by one.
    char* o = out.room(1 + s.literal_bytes + total + total / 3 + 1 + static_cast<std::size_t>(frac_shown));
    if (minus)
        *o++ = '-';
    for (std::size_t j = 0; j < s.digits_begin; ++j)
        o = literal(s.tokens[j], o);
    // Zeros for the '0' placeholders, the number's own digits, zeros up to the
    // point; a separator wherever a multiple of three digits is left.
    std::size_t left = total;
    auto put = [&o, &left, grouping, separator](char c) {
        *o++ = c;
        --left;
        if (grouping && left % 3 == 0 && left > 0)
            *o++ = separator;
    };
    for (std::size_t j = 0; j < pad; ++j)
        put('0');
    // Trailing zeros are not among the digits: 1200 is 12 with point 4, so two digits are copied
    // and two zeros follow.
    const std::size_t own = std::min(int_len, n);
    for (std::size_t j = 0; j < own; ++j)
        put(digits[j]);
    for (std::size_t j = own; j < int_len; ++j)
        put('0');
    // The point is printed even if no decimal is left: 5 under 0.## gives "5.".
    if (s.point) {
        *o++ = locale.decimal_point;
        for (long i = 0; i < frac_shown; ++i)
            *o++ = frac_digit(i);
    }
    for (std::size_t j = s.digits_end; j < s.tokens.size(); ++j)
        o = literal(s.tokens[j], o);
    out.set_end(o);
}

// An upper bound on what put_as_written() writes; anyone calling that directly has to have this
// much room.
std::size_t Picture::as_written_bytes(const Section& s, std::size_t whole) {
    const auto zeros = static_cast<std::size_t>(s.int_zeros);
    const std::size_t total = std::max(whole, zeros);
    return 1 + s.literal_bytes + total + total / 3 + 1 + static_cast<std::size_t>(s.frac_places);
}

// Built into its callers, as read_plain_decimal() is: an amount of a reformat
// pass takes no call per part.
[[gnu::always_inline]] inline char* Picture::put_as_written(const Section& s, std::string_view whole,
                                                            const char* fraction, bool minus,
                                                            const FormatLocale& locale, char* o) const {
    // Expects values that passed as_written(): whole has no leading zeros, and fraction points to
    // exactly as many digits as the section has places.
    const bool grouping = s.grouping;
    const char separator = locale.thousands_separator;
    const auto zeros = static_cast<std::size_t>(s.int_zeros);
    const std::size_t pad = zeros > whole.size() ? zeros - whole.size() : 0;
    const std::size_t total = whole.size() + pad;
    const auto places = static_cast<std::size_t>(s.frac_places);
    if (minus)
        *o++ = '-';
    for (std::size_t j = 0; j < s.digits_begin; ++j)
        o = literal(s.tokens[j], o);
    // The digits by groups: the first takes what whole groups of three leave.
    if (pad == 0 && grouping && total > 0) {
        // The value's own digits, the usual case: each later group goes out as
        // four bytes, the digit before it overwritten by the separator.
        const char* d = whole.data();
        const char* const d_end = d + total;
        // The first group has 1 to 3 digits, so there is always a digit before the next group to
        // copy along. 1234567 goes out as 1, then 1234 with its first byte turned into a comma,
        // then 4567 likewise: 1,234,567.
        const std::size_t first = (total - 1) % 3 + 1;
        copy_bytes(o, d, first);
        o += first;
        for (d += first; d < d_end; d += 3) {
            std::memcpy(o, d - 1, 4);
            *o = separator;
            o += 4;
        }
    } else {
        // For padded numbers and those without grouping, where all digits form one group. 5 under
        // 0,000 has three padding zeros and a first group of one digit: 0,005.
        std::size_t group = grouping ? (total % 3 == 0 ? 3 : total % 3) : total;
        std::size_t j = 0;
        auto digit = [&](std::size_t k) { return k < pad ? '0' : whole[k - pad]; };
        while (j < total) {
            for (const std::size_t end = j + group; j < end; ++j)
                *o++ = digit(j);
            if (j < total)
                *o++ = separator;
            group = 3;
        }
    }
    if (s.point) {
        *o++ = locale.decimal_point;
        copy_bytes(o, fraction, places);
        o += places;
    }
    for (std::size_t k = s.digits_end; k < s.tokens.size(); ++k)
        o = literal(s.tokens[k], o);
    return o;
}

void Picture::write_as_written(const Section& s, std::string_view whole, const char* fraction, bool minus,
                               const FormatLocale& locale, TextBuffer& out) const {
    out.set_end(put_as_written(s, whole, fraction, minus, locale, out.room(as_written_bytes(s, whole.size()))));
}

// The general number writer. It changes n, so the caller must not need the number afterwards.
void Picture::format_number(const Section& s, DecimalNumber& n, bool sign,
                            const FormatLocale& locale, TextBuffer& out) const {
    // Scaling only moves the point: two places right per percent sign, three left per dividing
    // comma. Zero is skipped so that its point stays at 0.
    if (!n.is_zero())
        n.point += 2L * s.percent - 3L * s.scale;
    long e = 0;
    const long k = std::max(1, s.int_places);
    if (s.exponent && !n.is_zero()) {
        // Puts as many digits before the point as the section has places there, at least one.
        // 12345 under 0.00E+00 has point 5, so e is 4 and the value prints as 1.23E+04.
        e = n.point - k;
        n.point = k;
    }
    round_to(n, s.frac_places);
    // Rounding can add a whole digit: 99999 under 0.00E+00 becomes 10.00 with e at 4, which this
    // turns into 1.00E+05.
    if (s.exponent && !n.is_zero() && n.point > k) {
        e += n.point - k;
        n.point = k;
    }
    if (s.plain_layout) {
        // Asked after rounding, so -0.001 under 0.00 prints 0.00 without a minus.
        write_plain(s, n.digits.data(), n.digits.size(), n.point, sign && n.negative && !n.is_zero(), locale, out);
        return;
    }

    // Integer digits, padded with zeros to the '0' placeholders.
    std::size_t int_len = n.point > 0 ? static_cast<std::size_t>(n.point) : 0;
    std::size_t pad = static_cast<std::size_t>(s.int_zeros) > int_len
                          ? static_cast<std::size_t>(s.int_zeros) - int_len
                          : 0;
    const std::size_t total = int_len + pad;
    auto int_digit = [&](std::size_t j) -> char {
        if (j < pad)
            return '0';
        std::size_t at = j - pad;
        return at < n.digits.size() ? n.digits[at] : '0';
    };
    auto frac_digit = [&](long i) -> char {
        long at = n.point + i;
        return at >= 0 && static_cast<std::size_t>(at) < n.digits.size()
                   ? n.digits[static_cast<std::size_t>(at)]
                   : '0';
    };
    // '#' places after the last '0' drop their trailing zeros.
    long frac_shown = s.frac_places;
    while (frac_shown > s.frac_zeros && frac_digit(frac_shown - 1) == '0')
        --frac_shown;

    if (sign && n.negative && !n.is_zero())
        out.push_back('-');
    auto emit_int = [&](std::size_t j) {
        out.push_back(int_digit(j));
        // A separator follows when the number of whole digits still to come is a multiple of
        // three, other than none.
        if (s.grouping && j + 1 < total && (total - 1 - j) % 3 == 0)
            out.push_back(locale.thousands_separator);
    };
    const auto places = static_cast<std::size_t>(s.int_places);
    std::size_t int_seen = 0;
    long frac_seen = 0;
    bool after_point = false;
    for (const Token& t : s.tokens) {
        switch (t.kind) {
        case Kind::Literal: literal(t, out); break;
        case Kind::Zero:
        case Kind::Hash:
            if (!after_point) {
                // More digits than places: the surplus goes before the first place. 12345 under
                // 0-00 has 5 digits for 3 places, so 12 goes out ahead of the 3, giving 123-45.
                if (int_seen == 0 && total > places)
                    for (std::size_t j = 0; j < total - places; ++j)
                        emit_int(j);
                // Digits are lined up from the right, and a place without a digit prints nothing:
                // 5 under #-# gives -5, where the dash is the literal.
                if (total + int_seen >= places)
                    emit_int(total + int_seen - places);
                ++int_seen;
            } else {
                if (frac_seen < frac_shown)
                    out.push_back(frac_digit(frac_seen));
                ++frac_seen;
            }
            break;
        case Kind::Point:
            // With no place before the point the whole digits would be lost, so all of them are
            // printed here: 0.125 under .0% gives 12.5%.
            if (places == 0)
                for (std::size_t j = 0; j < total; ++j)
                    emit_int(j);
            after_point = true;
            out.push_back(locale.decimal_point);
            break;
        case Kind::Percent: out.push_back('%'); break;
        case Kind::Exponent: {
            out.push_back(t.b == 1 ? 'E' : 'e');
            if (e < 0)
                out.push_back('-');
            else if (t.a == 1)
                out.push_back('+');
            // At least one digit, even if the picture has no 0 after the E. The extra 20 bytes of
            // room cover any exponent put_number() can be given.
            const auto width = static_cast<std::size_t>(std::max(1, s.exp_zeros));
            out.set_end(put_number(out.room(width + 20), static_cast<unsigned long>(e < 0 ? -e : e), width));
            break;
        }
        default: break;
        }
    }
}

void Picture::format_date(const Section& s, const DateTime& d, const FormatLocale& locale,
                          TextBuffer& out) const {
    // The prepared block looks its digits up in a table of pairs, which holds for these years
    // only; any other year goes the long way.
    if (!s.date_slots.empty() && d.year >= 100 && d.year <= 9999) {
        write_fixed_date(s, d, out);
        return;
    }
    std::size_t weekday = 0;
    if (s.weekday) {
        long days = days_from_civil(d.year, d.month, d.day);
        // Sunday is 0 and day 0 gives 4, Thursday. Adding 11 keeps the sum positive for days
        // before 1970, where the remainder can be as low as -6.
        weekday = static_cast<std::size_t>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    }
    const auto month = static_cast<std::size_t>(d.month - 1);
    auto day_name = [&](const Token& t) -> const std::string& {
        return t.a == 3 ? locale.day_abbreviations[weekday] : locale.day_names[weekday];
    };
    auto month_name = [&](const Token& t) -> const std::string& {
        return t.a == 3 ? locale.month_abbreviations[month] : locale.month_names[month];
    };
    // One reservation for the whole date: the numbers' widest, the literals,
    // and the names this date takes.
    std::size_t room = s.date_bytes;
    if (s.names)
        for (const Token& t : s.tokens)
            if (t.a >= 3)
                room += t.kind == Kind::Day ? day_name(t).size() : t.kind == Kind::Month ? month_name(t).size() : 0;
    char* o = out.room(room);
    auto put_text = [](char* to, std::string_view text) {
        copy_bytes(to, text.data(), text.size());
        return to + text.size();
    };
    for (const Token& t : s.tokens) {
        switch (t.kind) {
        case Kind::Literal: o = literal(t, o); break;
        case Kind::Day: o = t.a <= 2 ? put_number(o, static_cast<unsigned>(d.day), t.a) : put_text(o, day_name(t)); break;
        case Kind::Month: o = t.a <= 2 ? put_number(o, static_cast<unsigned>(d.month), t.a) : put_text(o, month_name(t)); break;
        case Kind::Year: o = t.a <= 2 ? put_number(o, static_cast<unsigned>(d.year % 100), 2) : put_number(o, static_cast<unsigned>(d.year), 4); break;
        case Kind::Hour: {
            int h = d.hour;
            // Hours 0 and 12 both print as 12, and 13 prints as 1.
            if (s.twelve_hour)
                h = h % 12 == 0 ? 12 : h % 12;
            o = put_number(o, static_cast<unsigned>(h), t.a);
            break;
        }
        // nnn and longer runs still print two digits, which is what date_bytes allows for; seconds
        // are treated the same.
        case Kind::Minute: o = put_number(o, static_cast<unsigned>(d.minute), std::min<std::uint32_t>(t.a, 2)); break;
        case Kind::Second: o = put_number(o, static_cast<unsigned>(d.second), std::min<std::uint32_t>(t.a, 2)); break;
        case Kind::AmPm: {
            bool pm = d.hour >= 12;
            static constexpr std::string_view kStyles[4][2] = {
                {"AM", "PM"}, {"am", "pm"}, {"A", "P"}, {"a", "p"}};
            o = put_text(o, kStyles[t.a][pm ? 1 : 0]);
            break;
        }
        default: break;
        }
    }
    out.set_end(o);
}

// Appends to out and keeps what it already holds. scratch_ is a member so that its memory serves
// the next value too.
bool Picture::format(std::string_view value, const FormatLocale& locale, std::string& out) const {
    scratch_.clear();
    bool changed = format(value, locale, scratch_);
    out.append(scratch_.data(), scratch_.size());
    return changed;
}

// A plain decimal under a one-section picture that prints its digits as one
// run (#,##0.00 and the like), the usual case: its digits are read into a few
// bytes on the stack, not a DecimalNumber. Any other value returns false and
// goes the general way, whose reading and rounding this follows step for step;
// both lay the number out with write_plain().
[[gnu::always_inline]] inline bool Picture::read_plain_decimal(std::string_view value, char decimal_point,
                                                               PlainDecimal& d) {
    // Takes a sign, digits and a point, but no grouping or exponent. The pointers in d reach into
    // the caller's value and are good only while it lives.
    const std::string_view t = trim_blanks(value);
    const char* p = t.data();
    const char* const end = p + t.size();
    d.negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        d.negative = *p++ == '-';
    d.int_begin = p;
    while (p < end && is_digit(*p))
        ++p;
    d.int_end = p;
    d.frac_begin = p;
    if (p < end && *p == decimal_point) {
        d.frac_begin = ++p;
        while (p < end && is_digit(*p))
            ++p;
    }
    d.frac_end = p;
    // Refuses leftover characters, a value without any digit such as "-." and more digits than
    // format_quick_number()'s buffer holds. The count includes leading zeros, which are dropped
    // only afterwards.
    if (p != end || (d.int_end == d.int_begin && d.frac_end == d.frac_begin) ||
        (d.int_end - d.int_begin) + (d.frac_end - d.frac_begin) > kMostDigits)
        return false;
    while (d.int_begin < d.int_end && *d.int_begin == '0')
        ++d.int_begin;
    return true;
}

// A value written with as many decimals as the section shows, all of them '0'
// places, under no scaling (12345.60 under #,##0.00), the usual amount: nothing
// to round or drop, so its digits go out as written.
bool Picture::as_written(const Section& s, const PlainDecimal& d) {
    // A negative value with no whole digits is left out because it may be -0.00, whose minus must
    // not be printed; -0.50 takes the rounding way along with it.
    return d.frac_end - d.frac_begin == s.frac_places && s.frac_zeros == s.frac_places && s.scale == 0 &&
           (!d.negative || d.int_begin != d.int_end);
}

// Writes straight into the caller's memory and returns the new end, or nullptr when the value is
// not of the usual form or might not fit before limit. It does not test quick_number_, so it is
// meant only for pictures that have it set.
char* Picture::usual_number(std::string_view value, const FormatLocale& locale, char* o, const char* limit) const {
    const Section& s = sections_[0];
    PlainDecimal d;
    if (!read_plain_decimal(value, locale.decimal_point, d) || !as_written(s, d))
        return nullptr;
    const std::string_view whole(d.int_begin, static_cast<std::size_t>(d.int_end - d.int_begin));
    if (static_cast<std::size_t>(limit - o) < as_written_bytes(s, whole.size()))
        return nullptr;
    return put_as_written(s, whole, d.frac_begin, d.negative, locale, o);
}

void Picture::plan_amount_blocks() {
    const Section& s = sections_[0];
    // Values as_written() takes, with a point and places to copy from the value.
    if (!quick_number_ || s.frac_places == 0 || s.frac_zeros != s.frac_places || s.scale != 0)
        return;
    // Joins the literals on one side of the digits into a 16-byte block. If they do not fit, the
    // plan stays off.
    auto fill = [this](std::size_t from, std::size_t to, std::array<char, 16>& block, std::size_t& size) {
        for (std::size_t j = from; j < to; ++j) {
            const Token& t = sections_[0].tokens[j];
            if (size + t.b > block.size())
                return false;
            std::copy_n(literals_.data() + t.a, t.b, block.data() + size);
            size += t.b;
        }
        return true;
    };
    AmountBlocks& a = amount_blocks_;
    a.on = fill(0, s.digits_begin, a.prefix, a.prefix_size) &&
           fill(s.digits_end, s.tokens.size(), a.suffix, a.suffix_size);
}

char* Picture::usual_amount_blocks(std::string_view value, const FormatLocale& locale, char* o,
                                   const char* limit) const {
#if defined(__SSE2__)
    // Copies blocks of 16 bytes whatever the lengths: from the value's start and from its point
    // on, and into the output past the returned end. The caller must provide readable bytes behind
    // the value and slack behind limit, and call only with a plan that is on; the value must be
    // shorter than 32 bytes for the shift.
    const Section& s = sections_[0];
    const char* const p = value.data();
    const std::size_t n = value.size();
    const auto places = static_cast<std::size_t>(s.frac_places);
    // One bit per byte of the value, so that bytes behind its end do not count. For 1234.50, keep
    // is 0x7F and digits is 0x6F, with the gap at the point; the lowest clear bit gives 4 whole
    // digits.
    const unsigned keep = (1U << n) - 1;
    const unsigned digits = digit_bytes(p) & keep;
    const auto whole = static_cast<std::size_t>(std::countr_zero(~digits));
    // Refuses signs, leading zeros, a different number of decimals and values that need zero
    // padding. 1234.50 passes with two places: 4 + 1 + 2 is its length of 7, and both bits after
    // the point are set.
    if (whole == 0 || p[0] == '0' || whole + 1 + places != n || p[whole] != locale.decimal_point ||
        digits >> (whole + 1) != keep >> (whole + 1) || whole < static_cast<std::size_t>(s.int_zeros) ||
        static_cast<std::size_t>(limit - o) < as_written_bytes(s, whole))
        return nullptr;
    const AmountBlocks& a = amount_blocks_;
    // Each block is stored in full but o moves on by its real length, so the next store covers the
    // excess. The stores therefore have to go from front to back.
    std::memcpy(o, a.prefix.data(), 16);
    o += a.prefix_size;
    std::memcpy(o, p, 16);
    if (s.grouping) {
        // As put_as_written(): each later group as four bytes, the digit
        // before it overwritten by the separator.
        const std::size_t first = (whole - 1) % 3 + 1;
        o += first;
        for (const char* d = p + first; d < p + whole; d += 3) {
            std::memcpy(o, d - 1, 4);
            *o = locale.thousands_separator;
            o += 4;
        }
    } else {
        o += whole;
    }
    // The point and the places as the value has them: the same point.
    std::memcpy(o, p + whole, 16);
    o += 1 + places;
    std::memcpy(o, a.suffix.data(), 16);
    return o + a.suffix_size;
#else
    (void)value, (void)locale, (void)o, (void)limit;
    // Without SSE2 no value is taken, and the caller has to format it another way.
    return nullptr;
#endif
}

char* Picture::usual_date(std::string_view value, const FormatLocale& locale, char* o, const char* limit) const {
    // The value is read untrimmed, and limit must leave the full kFixedDate bytes because the
    // block is copied whole. On nullptr nothing has been written.
    const Section& s = sections_[0];
    // The year of a date read_short_date() takes lies within what a
    // fixed-width date takes.
    DateTime date;
    if (!date_first_ || s.date_slots.empty() || limit - o < static_cast<std::ptrdiff_t>(kFixedDate) ||
        read_short_date(value, locale, date) != ShortDate::Valid)
        return nullptr;
    return put_fixed_date(s, date, o);
}

// Returns false before writing anything, so format() can pass the same value and output on to the
// general way.
bool Picture::format_quick_number(std::string_view value, const FormatLocale& locale,
                                  TextBuffer& out) const {
    const Section& s = sections_[0];
    PlainDecimal d;
    if (!read_plain_decimal(value, locale.decimal_point, d))
        return false;
    // Unpacked by position, so the names must follow the member order of PlainDecimal. These are
    // copies: moving frac_begin below leaves d as it was.
    auto [negative, int_begin, int_end, frac_begin, frac_end] = d;
    if (as_written(s, d)) {
        write_as_written(s, std::string_view(int_begin, static_cast<std::size_t>(int_end - int_begin)),
                         frac_begin, negative, locale, out);
        return true;
    }

    // The significant digits, with a byte in front for a carry out of rounding:
    // the value is 0.digits x 10^point.
    char buffer[kMostDigits + 1];
    char* const digits = buffer + 1;
    long point = int_end - int_begin;
    // Without whole digits the zeros after the point are no significant digits either: 0.05
    // becomes the digit 5 with point -1.
    if (int_begin == int_end)
        for (; frac_begin < frac_end && *frac_begin == '0'; ++frac_begin)
            --point;
    // A few digits each: word moves, not a library call apiece.
    const auto int_n = static_cast<std::size_t>(int_end - int_begin);
    const auto frac_n = static_cast<std::size_t>(frac_end - frac_begin);
    copy_bytes(digits, int_begin, int_n);
    copy_bytes(digits + int_n, frac_begin, frac_n);
    std::size_t n = int_n + frac_n;
    while (n > 0 && digits[n - 1] == '0')
        --n;
    if (n == 0)
        point = 0;
    else
        point -= 3L * s.scale;

    // Half away from zero at the section's places.
    const char* first = digits;
    const long places = s.frac_places;
    if (n > 0) {
        // The same rule as round_to(): a negative count means zero, and at 0 the first digit still
        // decides.
        const long keep = point + places;
        if (keep < 0) {
            n = 0;
        } else if (static_cast<std::size_t>(keep) < n) {
            const bool up = digits[keep] >= '5';
            n = static_cast<std::size_t>(keep);
            if (up) {
                std::size_t i = n;
                while (i > 0 && digits[i - 1] == '9')
                    digits[--i] = '0';
                // The carry left the front and uses the spare byte: 9.996 under 0.00 turns 999
                // into 1000 with point 2, printed as 10.00.
                if (i == 0) {
                    buffer[0] = '1';
                    first = buffer;
                    ++n;
                    ++point;
                } else {
                    ++digits[i - 1];
                }
            }
            while (n > 0 && first[n - 1] == '0')
                --n;
        }
    }

    // n is 0 for a value that rounded away, which drops its minus.
    write_plain(s, first, n, point, negative && n > 0, locale, out);
    return true;
}

// Returns true when the picture was applied and false when the value could not be used and was
// copied unchanged.
bool Picture::format(std::string_view value, const FormatLocale& locale, TextBuffer& out) const {
    if (quick_number_ && format_quick_number(value, locale, out))
        return true;
    // A date picture and a plain numeric date (2/7/1997), the usual case: the
    // general way would read it as this reads it, first and the same.
    if (date_first_) {
        DateTime date;
        // Any other answer, even Invalid, goes on to the general way: the value may still be a
        // number or need trimming.
        if (read_short_date(value, locale, date) == ShortDate::Valid) {
            format_date(sections_[0], date, locale, out);
            return true;
        }
    }
    return format_general(value, locale, out);
}

bool Picture::format_general(std::string_view value, const FormatLocale& locale, TextBuffer& out) const {
    // No text reads both ways, so the order of the two readers only decides
    // which one a value usually meets first: the one the picture is made for.
    DateTime date;
    bool is_number = false, is_date = false;
    if (date_first_) {
        is_date = read_date(value, locale, date);
        is_number = !is_date && read_number(value, locale, number_);
    } else {
        is_number = read_number(value, locale, number_);
        is_date = !is_number && read_date(value, locale, date);
    }
    // Neither a number nor a date: the text passes through as it is.
    if (!is_date && !is_number) {
        out.append(value);
        return false;
    }
    if (is_date && !sections_[0].number) {
        format_date(sections_[0], date, locale, out);
        return true;
    }
    // A date under a number picture is printed as its serial: 7 February 1997 at noon is 35468.5.
    if (is_date)
        from_double(date_serial(date), number_);

    // The second section serves negative numbers and the third zero; an empty one falls back to
    // the first. The choice is made before rounding, so -0.001 still counts as negative.
    std::size_t pick = 0;
    if (number_.negative && !number_.is_zero() && sections_.size() >= 2 && !sections_[1].empty)
        pick = 1;
    else if (number_.is_zero() && sections_.size() >= 3 && !sections_[2].empty)
        pick = 2;
    const Section& s = sections_[pick];
    if (s.number) {
        // Only the first section gets an automatic minus; the second writes its own mark, so -5
        // under 0;(0) prints (5).
        format_number(s, number_, pick == 0, locale, out);
        return true;
    }
    if (s.date) {
        DateTime d;
        // A number under a date section is taken as a serial: 35468 is 7 February 1997. One
        // outside the years 100 to 9999 is copied unchanged.
        if (!date_from_serial(to_double(number_), d)) {
            out.append(value);
            return false;
        }
        format_date(s, d, locale, out);
        return true;
    }
    // Only literals: the section's text stands for every value.
    format_date(s, date, locale, out);
    return true;
}

} // namespace tabrino
