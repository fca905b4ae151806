#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_buffer.h"

namespace tabrino {

enum class DateOrder { MonthDayYear, DayMonthYear, YearMonthDay };

// Everything about numbers and dates that depends on where the user lives. The
// front ends take it from the system once; tests build it explicitly.
struct FormatLocale {
    char decimal_point = '.';
    char thousands_separator = ',';
    DateOrder date_order = DateOrder::MonthDayYear;
    std::array<std::string, 12> month_names{"January", "February", "March",     "April",
                                            "May",     "June",     "July",      "August",
                                            "September", "October", "November", "December"};
    std::array<std::string, 12> month_abbreviations{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 7> day_names{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                         "Thursday", "Friday", "Saturday"};
    std::array<std::string, 7> day_abbreviations{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

    // Full stop, comma, month first, English names: what the C and POSIX locales get.
    static FormatLocale plain();
    // The user's locale from the environment (LC_ALL, LC_NUMERIC, LC_TIME...).
    static FormatLocale from_system();
};

// A number as the decimal digits it was written with, so that rounding works on
// those digits and not on a binary approximation: the value is
// 0.digits x 10^point, digits without leading or trailing zeros (empty for zero).
struct DecimalNumber {
    bool negative = false;
    std::string digits;
    long point = 0;

    bool is_zero() const { return digits.empty(); }
};

// A calendar date with a time of day.
struct DateTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Reads a value as a number in the locale's notation: optional blanks and sign,
// digits with grouping separators in the integer part, a decimal point and an
// exponent. False for anything else (and for exponents too large to print).
bool read_number(std::string_view text, const FormatLocale& locale, DecimalNumber& out);
// Reads a value as a date (2/7/1997, 2/7/97, 1997-02-07, 7-Feb-1997, Feb 7, 1997),
// optionally followed by a time (13:45, 1:45:10 PM), or a time alone.
bool read_date(std::string_view text, const FormatLocale& locale, DateTime& out);

// Day number counted from 30 December 1899 (the day numbering spreadsheet users know),
// with the time of day as the fraction.
double date_serial(const DateTime& d);
bool date_from_serial(double serial, DateTime& out);

// A format string in the common picture notation, parsed once and applied to
// many values: digit placeholders 0 and #, decimal point, thousands separator,
// percent, E+ / E- exponents, literals in double quotes or after a backslash,
// up to three sections (positive; negative; zero); date and time tokens
// d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss AM/PM.
class Picture {
public:
    explicit Picture(std::string_view pattern);

    // Appends the formatted value to out. A value that reads neither as a date nor
    // as a number is appended unchanged and false is returned.
    bool format(std::string_view value, const FormatLocale& locale, TextBuffer& out) const;
    bool format(std::string_view value, const FormatLocale& locale, std::string& out) const;
    // The same without the quick path for plain decimals: what that path must
    // agree with, byte for byte.
    bool format_general(std::string_view value, const FormatLocale& locale, TextBuffer& out) const;
    // format() for the usual values, written straight at o: a plain decimal
    // that needs no rounding under a one-section number picture, or a short
    // numeric date under a fixed-width date picture. The end of what it wrote,
    // or nullptr when the value takes format() or would reach limit (nothing
    // is written then).
    // With `readable`, how far the value's source may be read, an amount of
    // up to sixteen bytes read 32 bytes before it is written in blocks, which
    // may store up to sixteen bytes past limit.
    char* format_usual(std::string_view value, const FormatLocale& locale, char* o, const char* limit,
                       const char* readable = nullptr) const {
        if (quick_number_) {
            if (amount_blocks_.on && readable != nullptr && !value.empty() && value.size() <= 16 &&
                readable - value.data() >= 32)
                if (char* const end = usual_amount_blocks(value, locale, o, limit))
                    return end;
            return usual_number(value, locale, o, limit);
        }
        return usual_date(value, locale, o, limit);
    }

private:
    // format_usual()'s two halves, apart: each keeps fewer registers.
    char* usual_number(std::string_view value, const FormatLocale& locale, char* o, const char* limit) const;
    char* usual_date(std::string_view value, const FormatLocale& locale, char* o, const char* limit) const;
    // usual_number() for the usual amount (digits without a leading zero, the
    // point and the section's places; no sign, blank or padding zero) in
    // sixteen-byte blocks: the digits and the fraction from the value's
    // source, the literals around them from amount_blocks_. nullptr for any
    // other value, which usual_number() takes.
    void plan_amount_blocks();
    char* usual_amount_blocks(std::string_view value, const FormatLocale& locale, char* o, const char* limit) const;

    enum class Kind : std::uint8_t {
        Literal,
        Zero,
        Hash,
        Point,
        Percent,
        Grouping, // a comma between integer placeholders: never printed itself
        Exponent,
        Day,
        Month,
        Year,
        Hour,
        Minute,
        Second,
        AmPm,
    };
    struct Token {
        Kind kind;
        // Literal: offset and length into literals_. Date tokens: how many letters.
        // Exponent: 1 when "E+", 0 when "E-"; AmPm: the style.
        std::uint32_t a = 0;
        std::uint32_t b = 0;
    };
    // A place of a fixed-width date's number: where it goes in the section's
    // text, which number and how many digits.
    struct DateSlot {
        std::uint8_t at;
        std::uint8_t part;  // 0 the day, 1 the month, 2 the year
        std::uint8_t width; // 2, or 4 for a year
    };
    static constexpr std::size_t kFixedDate = 16;
    struct Section {
        std::vector<Token> tokens;
        bool number = false;  // has digit placeholders
        bool date = false;    // has date or time tokens
        bool grouping = false;
        bool twelve_hour = false;
        bool weekday = false; // has ddd or dddd
        int scale = 0;        // thousands to divide by (commas after the last placeholder)
        int percent = 0;
        int int_places = 0;   // placeholders before the point
        int int_zeros = 0;    // of which '0'
        int frac_places = 0;
        int frac_zeros = 0;   // position of the last '0' after the point, counted from 1
        bool point = false;
        bool exponent = false;
        int exp_zeros = 0;
        bool empty = true;
        // Digits, grouping and the point side by side with only literals around
        // them (the usual case): tokens [digits_begin, digits_end) print as one run.
        bool plain_layout = false;
        std::size_t digits_begin = 0;
        std::size_t digits_end = 0;
        // Bytes of the literals around that run.
        std::size_t literal_bytes = 0;
        // The most a date takes in this section, day and month names aside;
        // `names` when it has any.
        std::size_t date_bytes = 0;
        bool names = false;
        // A date in a fixed width, numbers only (mm/dd/yy, yyyy-mm-dd and the
        // like): the section's text with zeros in the places of the numbers,
        // filled per date. date_slots is empty when the section is not one.
        std::array<char, kFixedDate> fixed_date{};
        std::size_t fixed_date_size = 0;
        std::vector<DateSlot> date_slots;
    };

    void parse_section(std::string_view text, Section& s);
    void format_number(const Section& s, DecimalNumber& n, bool sign, const FormatLocale& locale,
                       TextBuffer& out) const;
    void format_date(const Section& s, const DateTime& d, const FormatLocale& locale,
                     TextBuffer& out) const;
    void plan_fixed_date(Section& s) const;
    static void write_fixed_date(const Section& s, const DateTime& d, TextBuffer& out);
    // The same at o, which has room for kFixedDate bytes; returns the end.
    static char* put_fixed_date(const Section& s, const DateTime& d, char* o);
    void literal(const Token& t, TextBuffer& out) const {
        out.append(literals_.data() + t.a, t.b);
    }
    char* literal(const Token& t, char* to) const {
        copy_bytes(to, literals_.data() + t.a, t.b);
        return to + t.b;
    }
    bool format_quick_number(std::string_view value, const FormatLocale& locale, TextBuffer& out) const;
    // A value that reads as a plain decimal (blanks around it, a sign, digits,
    // the point and digits, no more than kMostDigits digits), its integer
    // digits without leading zeros.
    static constexpr std::ptrdiff_t kMostDigits = 40;
    struct PlainDecimal {
        bool negative;
        const char* int_begin;
        const char* int_end;
        const char* frac_begin;
        const char* frac_end;
    };
    static bool read_plain_decimal(std::string_view value, char decimal_point, PlainDecimal& d);
    static bool as_written(const Section& s, const PlainDecimal& d);
    // A number under a plain-layout section, 0.digits x 10^point already rounded
    // to its places: the minus, the literals before, the integer digits (zeros
    // for the '0' placeholders, grouped), the point and the places shown, the
    // literals after; through one reservation.
    void write_plain(const Section& s, const char* digits, std::size_t n, long point, bool minus,
                     const FormatLocale& locale, TextBuffer& out) const;
    // The same for a value that needs no rounding: its integer digits without
    // leading zeros, and the section's places of decimals at `fraction`.
    void write_as_written(const Section& s, std::string_view whole, const char* fraction, bool minus,
                          const FormatLocale& locale, TextBuffer& out) const;
    // The same at o, which has as_written_bytes() of room; returns the end.
    static std::size_t as_written_bytes(const Section& s, std::size_t whole);
    char* put_as_written(const Section& s, std::string_view whole, const char* fraction, bool minus,
                         const FormatLocale& locale, char* o) const;

    std::vector<Section> sections_;
    bool date_first_ = false;
    // One section that prints its digits as one run, without percent or
    // exponent (scaling commas are allowed): a plain decimal value takes
    // format_quick_number().
    bool quick_number_ = false;
    // The literals before and after the digits of a quick-number section that
    // shows places, each of up to sixteen bytes, in a block; `on` when
    // usual_amount_blocks() may take its values.
    struct AmountBlocks {
        bool on = false;
        std::size_t prefix_size = 0;
        std::size_t suffix_size = 0;
        std::array<char, 16> prefix{};
        std::array<char, 16> suffix{};
    };
    AmountBlocks amount_blocks_;
    std::string literals_;
    // Reused between values so that formatting allocates nothing in steady state.
    mutable DecimalNumber number_;
    mutable TextBuffer scratch_;
};

} // namespace tabrino
