/*
 * Checks the rules that turn one source record into one destination value: FormatRule changes a
 * text, RowRule picks or merges fields and then formats them, and decide_quoting and is_numeric
 * settle whether the value is written in quotes. Small adapters at the top let the tests work with
 * plain strings, although the rules append to a TextBuffer and report through a status, a number
 * flag and a message. Most tests are tables of input and expected result; the last one runs random
 * rows and checks only general properties.
 */
#include <gtest/gtest.h>

#include <random>

#include "methods/reformat/reformat_rules.h"

namespace tabrino {
namespace {

const FormatLocale kPlain = FormatLocale::plain();

// A destination value as the run builds it: its text, and whether Decimalize
// made it a number.
struct DestinationValue {
    std::string text;
    bool number = false;
};

// The format applied to v.text, as a row applies it to its value.
ValueStatus apply(const FormatRule& rule, DestinationValue& v, std::string& message) {
    // The rule reads v.text while it writes, so the result is collected in a separate buffer and
    // copied back afterwards. The copy is made whatever the status, so after an error v.text holds
    // what the rule left in the buffer, not the input.
    TextBuffer out;
    ValueStatus s = rule.append(v.text, out, v.number, message);
    v.text.assign(out.view());
    return s;
}

ValueStatus value_of(const RowRule& rule, const SourceRecord& rec, DestinationValue& v,
                     std::string& message) {
    // Unlike apply, this takes nothing from v.text: the value comes from the record, and v only
    // receives the result.
    TextBuffer out;
    ValueStatus s = rule.append_value(rec, out, v.number, message);
    v.text.assign(out.view());
    return s;
}

Quoting decide_quoting(const FormatRule& format, bool entry_unquoted, const DestinationValue& v) {
    return tabrino::decide_quoting(format, entry_unquoted, v.text, v.number);
}

// A record of unquoted values, whatever they hold (commas and quotes included).
struct OwnedRecord : SourceRecord {
    // Each field is stored as the offset where it ends in the joined text, with false for
    // unquoted. The values "a" and "b,c" give the text "a,b,c" with ends 1 and 5, so the comma
    // inside the second value does not split it.
    explicit OwnedRecord(std::initializer_list<std::string_view> values) {
        for (std::string_view v : values) {
            // Asks the fields, not the text, whether this is the first value: after an empty first
            // value the text is still empty, but the separator is needed.
            if (!fields.empty())
                text.push_back(',');
            text.append(v);
            fields.add(text.size(), false);
        }
        // Comes after the loop because appending can move the string's storage; the fields get the
        // text only once it is complete.
        fields.set_record(text);
    }
    // The fields are tied to this object's own text, so the record must not be copied.
    OwnedRecord(const OwnedRecord&) = delete;
    OwnedRecord& operator=(const OwnedRecord&) = delete;

    std::string text;
};

struct FormatCase {
    const char* format;
    const char* value;
    const char* expected;
};

// Only Fail counts as an error here; a mask error would pass this check and show up in the
// returned text. The caller gets the number flag only by giving a pointer.
std::string apply(std::string_view format, std::string_view value, bool* number = nullptr) {
    FormatRule rule(format, kPlain);
    DestinationValue v{std::string(value)};
    std::string message;
    EXPECT_NE(apply(rule, v, message), ValueStatus::Fail) << format;
    if (number != nullptr)
        *number = v.number;
    return v.text;
}

// In Proper Case a letter after a space, tab, hyphen or apostrophe becomes a capital, but not one
// after a digit or underscore: hence "Don'T", "3rd" and "X_y". The trims remove spaces only and
// leave tabs. Alpha and Numeric do not touch the text, as they matter only for quoting.
TEST(ReformatFormats, CaseTrimTruncateBlank) {
    const FormatCase cases[] = {
        {"Upper Case", "caf\xE9 ol\xE9", "CAF\xC9 OL\xC9"}, // accented letters change case too
        {"Lower Case", "\xC0GE Mixed", "\xE0ge mixed"},
        {"Proper Case", "mary-ann o'neil", "Mary-Ann O'Neil"},
        {"Proper Case", "don't", "Don'T"},
        {"Proper Case", "3rd st", "3rd St"},
        {"Proper Case", "JOHN SMITH", "John Smith"},
        {"Proper Case", "a\tb", "A\tB"},
        {"Proper Case", "x_y", "X_y"},
        {"Proper Case", "", ""},
        {"upper case", "abc", "abc"}, // names match letter case exactly; this is a picture
        {"Left Trim", "  a b  ", "a b  "},
        {"Right Trim", "  a b  ", "  a b"},
        {"All Trim", "  a   b  c ", "a b c"},
        {"All Trim", "\ta  b\t", "\ta b\t"},
        {"All Trim", "    ", ""},
        {"Alpha", " 42 ", " 42 "},
        {"Numeric", "x", "x"},
        {"Blank", "anything", ""},
        {"Truncate=3", "Washington", "Was"},
        {"Truncate=3", "WA", "WA"},
        {"Truncate=0", "WA", ""},
        {"Truncate= 4 ", "Washington", "Wash"},
        {"", "as is", "as is"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(apply(c.format, c.value), c.expected) << c.format << " on " << c.value;
}

// Decimalize divides the leading number by 100: "1250" gives 12.5, and "12abc" counts as 12 and
// gives 0.12. Zero, negative numbers and texts stay as they are. Results keep 15 significant
// digits, which is why the longest case is rounded.
TEST(ReformatFormats, Decimalize) {
    const FormatCase cases[] = {
        {"Decimalize", "1250", "12.5"}, {"Decimalize", "7", "0.07"},
        {"Decimalize", "12abc", "0.12"}, {"Decimalize", "-500", "-500"},
        {"Decimalize", "0", "0"},       {"Decimalize", "abc", "abc"},
        {"Decimalize", "123456789012345678", "1.23456789012346e+15"},
    };
    for (const FormatCase& c : cases) {
        bool number = false;
        EXPECT_EQ(apply(c.format, c.value, &number), c.expected) << c.value;
        // The flag must be set exactly when the text was changed, because an untouched value is
        // not a number made by the rule.
        EXPECT_EQ(number, std::string(c.expected) != c.value) << c.value;
    }
}

TEST(ReformatFormats, Masks) {
    const FormatCase cases[] = {
        {"MASK=([1][2][3]) [4]-[5][6][7]", "abcdefg", "(abc) d-efg"},
        {"mask=[2][1]", "ab", "ba"},
        {"Mask=[ 2 ][9]", "ab", "b"},
        {"MASK=no brackets", "ab", "no brackets"},
        {"MASK=", "ab", ""},
        {"MASK=[1]-[2", "ab", "a-[2"}, // a "[" without "]" is literal
        {"MASK=[1.9]", "ab", "a"},
        {"MASK=[1]-[3]-[2]", "ab", "a--b"}, // a position past the value is dropped
        {"MASK=[1][1]x", "q", "qqx"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(apply(c.format, c.value), c.expected) << c.format;

    // An empty, non-numeric, zero or negative position is a mask error, not a failure. The value
    // becomes empty, even for "MASK=a[0]" where a literal comes before the bad position, and the
    // message quotes the value, not the mask.
    for (const char* bad : {"MASK=[]", "MASK=[x]", "MASK=a[0]", "MASK=[-1]"}) {
        FormatRule rule(bad, kPlain);
        DestinationValue v{"abc"};
        std::string message;
        EXPECT_EQ(apply(rule, v, message), ValueStatus::MaskError) << bad;
        EXPECT_EQ(message, "Error in abc");
        EXPECT_EQ(v.text, "");
    }
}

// A bad length gives Fail, not MaskError, and the message must contain the format as written.
// "Truncate" without an equals sign is refused too, and is not taken for a picture.
TEST(ReformatFormats, TruncateWithoutWholeLengthFails) {
    for (const char* bad : {"Truncate=", "Truncate=abc", "Truncate=2.5", "Truncate=-1", "Truncate"}) {
        FormatRule rule(bad, kPlain);
        DestinationValue v{"abc"};
        std::string message;
        EXPECT_EQ(apply(rule, v, message), ValueStatus::Fail) << bad;
        EXPECT_NE(message.find(bad), std::string::npos) << message;
    }
}

// Eighteen digits are a whole length (longer than any value); a length past any
// count says so instead of claiming it is not whole. A mask position past any
// count is a mask error, as 0 is.
TEST(ReformatFormats, LengthsPastAnyCount) {
    std::string message;
    DestinationValue v{"abc"};
    EXPECT_EQ(apply(FormatRule("Truncate=999999999999999999", kPlain), v, message), ValueStatus::Ok);
    EXPECT_EQ(v.text, "abc");
    // Each apply overwrites v.text with its result, so the value is set again before every call.
    v = {"abc"};
    // Leading zeros do not count towards the size: the length is 2, however many digits are
    // written.
    EXPECT_EQ(apply(FormatRule("Truncate=00000000000000000000002", kPlain), v, message), ValueStatus::Ok);
    EXPECT_EQ(v.text, "ab");
    // The first length is just one above the limit; the second has 400 digits, too many for any
    // integer type.
    for (const std::string& format : {std::string("Truncate=1000000000000000001"), "Truncate=" + std::string(400, '9')}) {
        v = {"abc"};
        EXPECT_EQ(apply(FormatRule(format, kPlain), v, message), ValueStatus::Fail) << format;
        EXPECT_EQ(message, "The length in the format \"" + format + "\" is too large: at most 1000000000000000000");
    }
    v = {"abc"};
    EXPECT_EQ(apply(FormatRule("MASK=[1" + std::string(400, '0') + "]", kPlain), v, message), ValueStatus::MaskError);
}

// A value of hundreds of digits is larger than any double: it stays as written,
// as one that is no number does.
TEST(ReformatFormats, DecimalizeKeepsAValuePastAnyDouble) {
    const std::string huge = std::string(400, '9');
    // Starts as true so that the check below proves the flag was really written.
    bool number = true;
    EXPECT_EQ(apply("Decimalize", huge, &number), huge);
    EXPECT_FALSE(number);
}

// Three ways of writing the same day, 7 February 1997, are recognised, and with the plain locale
// "2/7/1997" has the month first. A text that is no number, such as "Smith", passes through a
// number picture unchanged.
TEST(ReformatFormats, PictureEntriesOfTheCatalogue) {
    EXPECT_EQ(apply("mm/dd/yy", "2/7/1997"), "02/07/97");
    EXPECT_EQ(apply("mmddyy", "1997-02-07"), "020797");
    EXPECT_EQ(apply("yymmdd", "7-Feb-1997"), "970207");
    EXPECT_EQ(apply("#0.00", ".5"), "0.50");
    EXPECT_EQ(apply("#,##0.00", "1234.5"), "1,234.50");
    EXPECT_EQ(apply("#,##0.00", "Smith"), "Smith");
}

struct RowCase {
    SpecRow row;
    // Counted from 0, and used when the row names no field itself: position 1 with only a format
    // reads "Anne".
    std::size_t position;
    const char* expected;
};

// The text is merged before the format is applied: "[2]x[1" becomes "AnnexSmith1" and then
// "ANNEXSMITH1".
TEST(ReformatRows, SourceIndexTextAndMerge) {
    OwnedRecord rec({"Smith", "Anne", "42"});
    const RowCase cases[] = {
        {{"", "", "Upper Case"}, 1, "ANNE"},     // only a format: the field at its own position
        {{"3  Age", "", ""}, 0, "42"},
        {{"1.9  x", "", ""}, 2, "Smith"},        // a fraction is dropped
        {{"", "   ", ""}, 0, "Smith"},           // text of spaces keeps the value
        {{"", " USA ", ""}, 0, " USA "},
        {{"", "Dear [2] [1],", ""}, 0, "Dear Anne Smith,"},
        {{"", "[ 2 ]/[2]", ""}, 0, "Anne/Anne"},
        {{"", "[2", ""}, 0, "Anne2"},            // only the "[" is replaced
        {{"", "[2]x[1", "Upper Case"}, 0, "ANNEXSMITH1"},
        {{"", "[4]!", ""}, 0, "!"},              // a field the record lacks inserts nothing
        {{"", "[1][1]", ""}, 0, "SmithSmith"},
        {{"", "[3]", ""}, 0, "42"},
    };
    for (const RowCase& c : cases) {
        // The limit of 4 is one more than the fields in this record, so "[4]" is a permitted
        // reference that finds nothing and inserts an empty text. A reference past the limit would
        // be an error instead.
        RowRule rule(c.row, c.position, 4, kPlain);
        DestinationValue v;
        std::string message;
        ASSERT_EQ(value_of(rule, rec, v, message), ValueStatus::Ok) << c.row.lineup << c.row.text << message;
        EXPECT_EQ(v.text, c.expected) << c.row.lineup << "|" << c.row.text;
    }
    // A wholly empty row adds no field to the output, but a row with just the Blank format does:
    // it gives a field with an empty value.
    EXPECT_FALSE(RowRule({}, 0, 4, kPlain).yields_field());
    EXPECT_TRUE(RowRule({"", "", "Blank"}, 0, 4, kPlain).yields_field());
}

TEST(ReformatRows, RunEndingErrors) {
    OwnedRecord rec({"a", "b"});
    struct Bad {
        SpecRow row;
        const char* says;
    };
    const Bad cases[] = {
        {{"x  Name", "", ""}, "does not begin with a field number"},
        {{"3", "", ""}, "does not begin with a field number"},
        {{" 3  A", "", ""}, "does not begin with a field number"},
        {{"0  A", "", ""}, "names a field outside the record (records have fields 1 to 3)"},
        {{"999  A", "", ""}, "names a field outside the record"},
        {{"", "[0]", ""}, "refers to a field outside the record"},
        {{"", "[ ]", ""}, "refers to a field outside the record"},
        {{"", "ok [999]", ""}, "refers to a field outside the record"},
        {{"", "", "Truncate=2.5"}, "whole number"},
        // The lineup is checked even when a text replaces the value.
        {{"x  y", "text", ""}, "does not begin with a field number"},
    };
    for (const Bad& c : cases) {
        // Field 3 is within the limit although the record has only two, so these cases fail for
        // their form or for numbers outside 1 to 3. Position 1 must appear as "row 2", since
        // messages count rows from 1.
        RowRule rule(c.row, 1, 3, kPlain);
        DestinationValue v;
        std::string message;
        EXPECT_EQ(value_of(rule, rec, v, message), ValueStatus::Fail) << c.row.lineup << c.row.text;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_NE(message.find("row 2"), std::string::npos) << message;
    }
}

TEST(ReformatRows, QuotingFollowsTheRowsOwnPosition) {
    struct Q {
        const char* format;
        // Tells whether the source field at the row's own position had no quotes, which need not
        // be the field the row takes its value from.
        bool entry_unquoted;
        const char* value;
        bool number;
        Quoting expected;
    };
    // Without a format, a value goes out bare only if the entry was unquoted and the value is a
    // number. Numeric also bares a number that had quotes; for other values it returns NotNumeric
    // if the entry was quoted and Quoted if it was not. Decimalize still follows the entry, even
    // when it made the number itself.
    const Q cases[] = {
        {"Alpha", true, "42", false, Quoting::Quoted},
        {"", true, "007", false, Quoting::Unquoted},
        {"", true, " -1.5e3 ", false, Quoting::Unquoted},
        {"", true, "1,234", false, Quoting::Quoted}, // a comma would split the record
        {"", true, "", false, Quoting::Quoted},
        {"", true, "abc", false, Quoting::Quoted},
        {"", false, "007", false, Quoting::Quoted},
        {"Numeric", false, "007", false, Quoting::Unquoted},
        {"Numeric", false, "Anne", false, Quoting::NotNumeric},
        {"Numeric", false, "", false, Quoting::NotNumeric},
        {"Numeric", true, "Anne", false, Quoting::Quoted},
        {"Decimalize", false, "12.5", true, Quoting::Quoted},
        {"Decimalize", true, "1e+18", true, Quoting::Unquoted},
    };
    for (const Q& c : cases) {
        FormatRule rule(c.format, kPlain);
        DestinationValue v{c.value, c.number};
        EXPECT_EQ(decide_quoting(rule, c.entry_unquoted, v), c.expected)
            << c.format << " " << c.entry_unquoted << " " << c.value;
    }
    // One sign, spaces around the number, a point at either end of the digits and a complete
    // exponent are accepted. Grouping commas, currency signs, hexadecimal and an exponent without
    // digits are not.
    for (const char* yes : {"1", "-1", "+.5", "5.", "1e5", "1E-05", " 3 ", "007 ", "12.50", "3e2", "12. ", "1.e5"})
        EXPECT_TRUE(is_numeric(yes)) << yes;
    for (const char* no :
         {"", ".", "-", "1.2.3", "1e", "e5", "1 2", "$5", "0x10", "1,000", "12-30", "4/13/1999", "1.5x", "2.5.1"})
        EXPECT_FALSE(is_numeric(no)) << no;
}

// Random rows on random records: every outcome is a value or a clear status.
TEST(ReformatRows, FuzzNeverFails) {
    std::mt19937 rng(977);
    // The standard does not fix what this distribution returns, so another library may see other
    // inputs. That is fine here, because the test compares no exact output.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    const char* formats[] = {"", "Upper Case", "Proper Case", "All Trim", "Truncate=", "Truncate=2",
                             "Decimalize", "MASK=", "MASK=[", "mask=[1][", "#,##0.00", "mm/dd/yy",
                             "0.0E+0;(0)", "Numeric", "Alpha", "Blank"};
    // Rich in brackets and the digits 0 to 3, so that random lineups, merges and masks often come
    // close to valid ones, on both sides of the field limit.
    const std::string pieces = "[]0123 ,x-.e\"\xE9";
    auto random_text = [&](std::size_t max) {
        std::string s;
        std::size_t len = pick(max);
        for (std::size_t k = 0; k < len; ++k)
            s.push_back(pieces[pick(pieces.size())]);
        return s;
    };
    for (int i = 0; i < 3000; ++i) {
        SpecRow row{pick(3) == 0 ? random_text(6) : std::string(),
                    pick(2) == 0 ? random_text(12) : std::string(), formats[pick(std::size(formats))]};
        // One row in four gets a mask of up to nine random characters in place of the listed
        // format.
        if (pick(4) == 0)
            row.format = "MASK=" + random_text(10);
        std::string a = random_text(10), b = random_text(10);
        OwnedRecord rec({a, b});
        // Position 2 lies within the limit of 3 but past the two fields of the record, so rows
        // that read a missing field are covered too.
        RowRule rule(row, pick(3), 3, kPlain);
        DestinationValue v;
        std::string message;
        ValueStatus s = value_of(rule, rec, v, message);
        // A mask error needs a message just as a failure does, since the message is what the user
        // is shown.
        if (s != ValueStatus::Ok) {
            EXPECT_FALSE(message.empty());
        }
        // A merge text has at most 11 characters and each inserted field at most 9, so a merge
        // stays below 100; the rest is room for what a picture adds.
        EXPECT_LT(v.text.size(), 200u);
    }
}

} // namespace
} // namespace tabrino
