#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/text_buffer.h"
#include "methods/reformat/picture_format.h"

namespace tabrino {
namespace {

struct Case {
    const char* pattern;
    const char* value;
    const char* expected;
};

std::string format(const char* pattern, std::string_view value,
                   const FormatLocale& locale = FormatLocale::plain()) {
    // The result of format is not looked at here; a value that does not suit the pattern shows up
    // as its own text in out.
    std::string out;
    Picture(pattern).format(value, locale, out);
    return out;
}

TEST(PictureFormat, Numbers) {
    // Some rows pin an order of steps. The section is chosen before rounding: 0.01 prints "0.0"
    // and not "zero". The sign is settled after it: -0.004 prints "0.00" without a minus. In
    // scientific form rounding can raise the exponent: 9.999 becomes 10.00 and then 1.00e+1. A
    // comma after the last digit place divides by a thousand, so 1234567 becomes 1234.567 and
    // prints as 1,235. An empty negative section falls back to the first one with a minus sign.
    // "1,2" is no valid grouping and passes through unchanged.
    const Case cases[] = {
        // The built-in entries.
        {"#0.00", "5", "5.00"},
        {"#0.00", ".5", "0.50"},
        {"#0.00", "12.346", "12.35"},
        {"#0.00", "12.345", "12.35"}, // half away from zero on the written digits
        {"#0.00", "-12.345", "-12.35"},
        {"#0.00", "0.004", "0.00"},
        {"#0.00", "-0.004", "0.00"},
        {"#0.00", "9.995", "10.00"},
        {"#,##0.00", "1234.5", "1,234.50"},
        {"#,##0.00", "1,234.5", "1,234.50"},
        {"#,##0.00", "1,2", "1,2"},
        {"#,##0.00", "-1234567.891", "-1,234,567.89"},
        {"#,##0.00", "999.999", "1,000.00"},
        {"#,##0.00", "0", "0.00"},
        {"#,##0.00", "  42  ", "42.00"},
        {"#,##0.00", "1e3", "1,000.00"},
        {"#,##0.00", "1.5E-2", "0.02"},
        // Eighteen digits and more, which 64-bit arithmetic would not hold once scaled.
        {"#,##0.00", "987654321098765432", "987,654,321,098,765,432.00"},
        {"0.000", "98765432109876543.25", "98765432109876543.250"},
        {"0.0", "-99999999999999999.96", "-100000000000000000.0"},
        // Placeholders, literals, percent, scaling.
        {"0", "2.5", "3"},
        {"#", "0", ""},
        {"000", "7", "007"},
        {"#.##", "5", "5."},
        {"#.##", "5.1", "5.1"},
        {"0.0#", "5.125", "5.13"},
        {".00", "12.5", "12.50"},
        {"0%", "0.256", "26%"},
        {"$#,##0", "1234567", "$1,234,567"},
        {"#,##0,", "1234567", "1,235"},
        {"0\" units\"", "3", "3 units"},
        {"\\#0", "3", "#3"},
        {"(000) 000-0000", "5551234567", "(555) 123-4567"},
        // Scientific.
        {"0.00E+00", "1234.5", "1.23E+03"},
        {"0.00E-00", "1234.5", "1.23E03"},
        {"0.00E+00", "0.000123", "1.23E-04"},
        {"0.00e+0", "9.999", "1.00e+1"},
        {"0.0E+0", "0", "0.0E+0"},
        // Sections.
        {"0.0;(0.0)", "-3.14", "(3.1)"},
        {"0.0;(0.0);\"zero\"", "0", "zero"},
        {"0.0;(0.0);\"zero\"", "0.01", "0.0"},
        {"0.0;;\"zero\"", "-2", "-2.0"},
        // All literal, and values that are neither number nor date.
        {"\"N/A\"", "12", "N/A"},
        {"#0.00", "abc", "abc"},
        {"#0.00", "", ""},
        {"#0.00", "12abc", "12abc"},
        {"#0.00", "1e99999", "1e99999"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format(c.pattern, c.value), c.expected) << c.pattern << " on " << c.value;
}

TEST(PictureFormat, HugeNumbersStayWhole) {
    std::string digits(300, '9');
    std::string out = format("#,##0.00", digits);
    // 300 digits make 100 groups with 99 separators between them, and ".00" adds 3, for 402
    // characters. A double keeps about 17 digits and would round this value up to a one followed
    // by zeros, so the digits have to be handled as text.
    EXPECT_EQ(out.size(), 300u + 99u + 3u);
    EXPECT_EQ(out.substr(0, 8), "999,999,");
    EXPECT_EQ(out.substr(out.size() - 3), ".00");
}

TEST(PictureFormat, Dates) {
    // Two-digit years split between 29 and 30: 29 is read as 2029 and 30 as 1930. In a pattern mm
    // is the month, but after an hour it is the minutes. For -120.999999 the day is 120 before 30
    // December 1899, which is 1 September; the fraction rounds to 24 hours, so the result is
    // midnight on 2 September. The same rounding on 2958465.999999 would leave the year 9999, so
    // that value is returned as text. A date before the zero day has a negative count and takes
    // the second section.
    const Case cases[] = {
        {"mm/dd/yy", "2/7/1997", "02/07/97"},
        {"mm/dd/yy", "2/7/97", "02/07/97"},
        {"mm/dd/yy", "1997-02-07", "02/07/97"},
        {"mm/dd/yy", "7-Feb-1997", "02/07/97"},
        {"mm/dd/yy", "Feb 7, 1997", "02/07/97"},
        {"mm/dd/yy", "February 7 1997", "02/07/97"},
        {"mm/dd/yy", "7 feb 97", "02/07/97"},
        {"mmddyy", "2/7/1997", "020797"},
        {"yymmdd", "2/7/1997", "970207"},
        {"yymmdd", "12/31/29", "291231"},
        {"yyyy", "1/1/30", "1930"},
        {"yyyy", "1/1/29", "2029"},
        {"yyyy-mm-dd", "2/29/2000", "2000-02-29"},
        {"d mmm yyyy", "2/7/1997", "7 Feb 1997"},
        {"dddd, mmmm d", "2/7/1997", "Friday, February 7"},
        {"ddd dd", "1/1/1970", "Thu 01"},
        {"m/d/yy h:nn AM/PM", "2/7/1997 13:05", "2/7/97 1:05 PM"},
        {"hh:mm:ss", "2/7/1997 1:45:09 pm", "13:45:09"},
        {"h:mm am/pm", "0:30", "12:30 am"},
        // Impossible dates are not dates, and not numbers either.
        {"mm/dd/yy", "2/30/1997", "2/30/1997"},
        {"mm/dd/yy", "2/29/1997", "2/29/1997"},
        {"mm/dd/yy", "13/1/1997", "13/1/1997"},
        {"mm/dd/yy", "Smith", "Smith"},
        // A number is a day count from 30 December 1899.
        {"mm/dd/yyyy", "35468", "02/07/1997"},
        {"mm/dd/yyyy", "99999999", "99999999"},
        // Below zero the time of day counts away from zero; rounded up to
        // midnight, it is the next day's.
        {"mm/dd/yyyy hh:nn", "-1.25", "12/29/1899 06:00"},
        {"mm/dd/yyyy hh:nn:ss", "-120.999999", "09/02/1899 00:00:00"},
        {"mm/dd/yyyy hh:nn:ss", "-0.9999999", "12/31/1899 00:00:00"},
        // The first and the last day of the years a date may have, times included.
        {"yyyy-mm-dd hh:nn", "-657434.5", "0100-01-01 12:00"},
        {"0;yyyy-mm-dd hh:nn", "0100-1-1 13:45", "0100-01-01 13:45"},
        {"yyyy-mm-dd hh:nn", "2958465.5", "9999-12-31 12:00"},
        {"yyyy-mm-dd hh:nn", "2958465.999999", "2958465.999999"},
        {"#0.00", "2/7/1997 12:00", "35468.50"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format(c.pattern, c.value), c.expected) << c.pattern << " on " << c.value;
}

TEST(PictureFormat, LocaleDecidesPointGroupingAndDateOrder) {
    FormatLocale de;
    de.decimal_point = ',';
    de.thousands_separator = '.';
    de.date_order = DateOrder::DayMonthYear;
    // The index counts from 0, so 2 is March. Names are matched on input too, which is how
    // "7-Mrz-1997" is read below.
    de.month_abbreviations[2] = "Mrz";
    EXPECT_EQ(format("#,##0.00", "1.234,5", de), "1.234,50");
    // The point groups thousands in this locale, and a single digit after it is not a group of
    // three.
    EXPECT_EQ(format("#,##0.00", "1234.5", de), "1234.5"); // not a number here
    EXPECT_EQ(format("mm/dd/yy", "2/7/1997", de), "07/02/97");
    EXPECT_EQ(format("mm/dd/yy", "7-Mrz-1997", de), "03/07/97");
}

TEST(PictureFormat, ReadsDatesAndNumbers) {
    DateTime d;
    FormatLocale plain = FormatLocale::plain();
    // An ASSERT, because d is read on the next line and would hold no date if this failed.
    ASSERT_TRUE(read_date("Feb 7, 1997", plain, d));
    EXPECT_EQ(date_serial(d), 35468.0);
    // A bare number is not taken as a date, nor is a day and month without a year.
    EXPECT_FALSE(read_date("1997", plain, d));
    EXPECT_FALSE(read_date("12.5", plain, d));
    EXPECT_FALSE(read_date("2/7", plain, d));
    DecimalNumber n;
    ASSERT_TRUE(read_number("-0012.3400", plain, n));
    EXPECT_TRUE(n.negative);
    // Zeros at both ends are dropped, and point tells how many of the remaining digits stand
    // before the decimal point: "1234" with 2 is 12.34.
    EXPECT_EQ(n.digits, "1234");
    EXPECT_EQ(n.point, 2);
    EXPECT_FALSE(read_number("1,,000", plain, n));
    EXPECT_FALSE(read_number("1.2.3", plain, n));
    EXPECT_FALSE(read_number("e5", plain, n));
}

// The quick paths for plain decimals and plain numeric dates give what the
// general readers and writers give, on values made of the characters they
// look at and on date-shaped values.
TEST(PictureFormat, QuickPathAgreesWithTheGeneralOne) {
    std::mt19937 rng(20261217);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    const char* patterns[] = {"#,##0.00", "#0.00", "0", "#", "000.0#", "$#,##0", "#,##0,",
                              "#,##0,,\\k", "(000) 000-0000", ".00", "#.##", "0.000000",
                              "\"x\"#,###\" y\"", "0.00000000000#", "#,##0,,,,,,", "mm/dd/yy", "dd-mmm-yyyy h:nn", "0.0;(0.0)",
                              "yyyy-mm-dd", "dd.mm.yyyy", "m/d/yy", "mm/dd/yyyy\" x\"", "yy", "dd/mm/yy hh:nn",
                              "\"from \"mm/dd/yyyy\" on\"", "$#,##0.00\" due\"", "0.0", "#,##0.0000"};
    FormatLocale comma = FormatLocale::plain();
    comma.decimal_point = ',';
    comma.thousands_separator = '.';
    FormatLocale day_first = FormatLocale::plain();
    day_first.date_order = DateOrder::DayMonthYear;
    const FormatLocale locales[] = {FormatLocale::plain(), comma, day_first};
    const std::string alphabet = "0000999912345  ..,,+-/e:";
    TextBuffer quick, general;
    for (int i = 0; i < 20000; ++i) {
        const Picture picture(patterns[pick(std::size(patterns))]);
        const FormatLocale& locale = locales[pick(std::size(locales))];
        std::string value;
        if (pick(3) == 0) {
            // Two numbers and a year around one separator, now and then not a day.
            const char sep = "/-./x"[pick(5)];
            value = std::to_string(pick(34)) + sep + std::to_string(pick(34)) + sep +
                    std::to_string(pick(2) == 0 ? pick(100) : pick(10000));
            if (pick(8) == 0)
                value.insert(pick(2) == 0 ? 0 : value.size(), " ");
        } else if (pick(2) == 0) {
            // A number: a sign now and then, digits with leading zeros at times,
            // a point by either locale and a few decimals.
            value = pick(4) == 0 ? "-" : "";
            for (std::size_t k = pick(12); k > 0; --k)
                value.push_back("0123456789"[pick(pick(3) == 0 ? 1 : 10)]);
            if (pick(4) != 0) {
                value.push_back(pick(2) == 0 ? '.' : ',');
                for (std::size_t k = pick(5); k > 0; --k)
                    value.push_back("0123456789"[pick(10)]);
            }
        } else {
            for (std::size_t k = pick(pick(5) == 0 ? 60 : 24); k > 0; --k)
                value.push_back(alphabet[pick(alphabet.size())]);
        }
        quick.clear();
        general.clear();
        const bool a = picture.format(value, locale, quick);
        const bool b = picture.format_general(value, locale, general);
        ASSERT_EQ(a, b) << value;
        ASSERT_EQ(quick.view(), general.view()) << value;
        // Written straight, when it takes the value: the same bytes, within the
        // room. Also from a source readable past the value, as a pass reads
        // it (digits after it, which must count as nothing), whose blocks may
        // store sixteen bytes past the room and no further.
        const std::string source = value + std::string(pick(2) == 0 ? 40 : pick(40), '7');
        const std::string_view in(source.data(), value.size());
        const std::size_t room = pick(2) == 0 ? 96 : pick(20);
        for (const char* readable : {static_cast<const char*>(nullptr), source.data() + source.size()}) {
            char straight[96 + 16 + 8];
            std::memset(straight, '#', sizeof straight);
            if (const char* end = picture.format_usual(in, locale, straight, straight + room, readable)) {
                ASSERT_TRUE(a) << value;
                ASSERT_LE(end - straight, static_cast<std::ptrdiff_t>(room)) << value;
                ASSERT_EQ(std::string_view(straight, static_cast<std::size_t>(end - straight)), quick.view())
                    << value;
            }
            ASSERT_EQ(std::string_view(straight + room + 16, 8), "########") << value;
        }
    }
}

// Random patterns on random values: never a crash, a hang or a runaway output.
TEST(PictureFormat, FuzzNeverFails) {
    std::mt19937 rng(20240607);
    const std::string alphabet = "0#.,%E+-e;\"\\dmyhnsAM/P: $()x19";
    const char* values[] = {"0", "-1", "12.345", "1e300", "-1e-300", "2/7/1997", "Feb 7, 1997",
                            "13:45", "abc", "", "  ", "99999999999999999999.5", "1,234", "7-Feb-97"};
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    for (int i = 0; i < 3000; ++i) {
        std::string pattern;
        std::size_t len = pick(16) + 1;
        // Any mix may come out, such as an open quote, a backslash at the end or several sections,
        // and the constructor has to accept it.
        for (std::size_t k = 0; k < len; ++k)
            pattern.push_back(alphabet[pick(alphabet.size())]);
        std::string value = values[pick(std::size(values))];
        // A quarter of the values get six arbitrary bytes at the end, zero bytes and invalid UTF-8
        // among them.
        if (pick(4) == 0)
            for (std::size_t k = 0; k < 6; ++k)
                value.push_back(static_cast<char>(pick(256)));
        std::string out;
        Picture(pattern).format(value, FormatLocale::plain(), out);
        // The longest plain result comes from 1e300: 301 digits and 100 separators make about 400
        // characters, so the bound leaves room for literals and still catches output that grows
        // out of hand.
        EXPECT_LT(out.size(), 2000u) << pattern << " on " << value;
    }
}

} // namespace
} // namespace tabrino
