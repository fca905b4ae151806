#include <gtest/gtest.h>

#include <filesystem>

#include "methods/fixed/fixed_spec.h"
#include "support/temp_files.h"

namespace tabrino {
namespace {

using testing::TempDir;

// The table in a short form: start+length and kind, or width, flag and source.
std::string describe(const FieldTable& t, SpecLayout layout) {
    std::string s;
    for (const SpecField& f : t.fields) {
        if (!s.empty())
            s += ";";
        if (!f.defined) {
            s += "-";
            continue;
        }
        switch (layout) {
        case SpecLayout::FixedToComma:
            s += std::to_string(f.start) + "+" + std::to_string(f.length) + (f.numeric ? "N" : "C");
            break;
        case SpecLayout::CommaToFixed:
            s += std::to_string(f.width) + static_cast<char>(f.fill);
            break;
        case SpecLayout::Restructuring:
            s += std::to_string(f.width) + static_cast<char>(f.fill) + std::to_string(f.start) + "+" +
                 std::to_string(f.length);
            break;
        }
    }
    return s;
}

struct Case {
    std::string file;
    std::string message; // empty: accepted
    std::string table;   // when accepted
};

void run_cases(SpecLayout layout, const std::vector<Case>& cases) {
    TempDir dir;
    for (const auto& c : cases) {
        std::string path = dir.write("spec.txt", c.file);
        FieldTable t;
        t.fields.resize(3); // a reading starts from an empty table
        EXPECT_EQ(read_spec(path, layout, t), c.message) << c.file;
        EXPECT_EQ(describe(t, layout), c.table) << c.file;
    }
}

TEST(ReadSpec, FixedToCommaLayout) {
    run_cases(SpecLayout::FixedToComma, {
        {"1,10\r\n11,5,N\r\n", "", "1+10C;11+5N"},
        {"1,10N\r\n1, 10 ,n", "", "1+10N;1+10N"},
        {"11,5,N \r\n11,5,X", "", "11+5C;11+5C"},
        {"\t1,\t2\r\n1 0,1e3", "", "1+2C;10+1C"},
        {"+3,4.9\r\n2.5,7", "", "3+4C;2+7C"},
        {"1,10\r\n\r\nabc\r\n", "Incorrect specifications line 3", ""},
        {"  \r\n0,5\r\n", "Incorrect specifications line 2", ""},
        {"3,0", "Incorrect specifications line 1", ""},
        {"-2,5", "Incorrect specifications line 1", ""},
        {"0.9,5", "Incorrect specifications line 1", ""},
        {"1,5\r\n,5", "Incorrect specifications line 2", ""},
        // The first failing line wins; later lines are not looked at.
        {"x\r\n0,0\r\n", "Incorrect specifications line 1", ""},
        {"", "", ""},
        {"   \r\n \r\n", "", ""},
        // LF line ends and a byte-order mark, as text editors write them.
        {"1,10\n11,5,N\n", "", "1+10C;11+5N"},
        {"1,10\n\nabc\n", "Incorrect specifications line 3", ""},
        {"\xef\xbb\xbf" "1,10\r\n", "", "1+10C"},
    });
}

TEST(ReadSpec, CommaToFixedLayout) {
    run_cases(SpecLayout::CommaToFixed, {
        {"8,L\r\n\r\n5,R\r\n", "", "8L;-;5R"},
        {" 10 , z \r\n12,l", "", "10Z;12L"},
        {"7.8,R", "", "7R"},
        {"\r\n\r\n3,Z\r\n\r\n", "", "-;-;3Z"},
        {"8,L\n\n5,R\n", "", "8L;-;5R"},
        {"8,L\r\n12", "Incorrect specifications line 2", ""},
        {"12,L,x", "A specification line does not have a L/R/Z flag.", ""},
        {"12,", "A specification line does not have a L/R/Z flag.", ""},
        {"12,\tL", "A specification line does not have a L/R/Z flag.", ""},
        {",X", "A specification line does not have a L/R/Z flag.", ""},
        {",L", "A specification line has a blank value.", ""},
        {"-4,R", "A specification line has a blank value.", ""},
        {"", "", ""},
    });
}

TEST(ReadSpec, RestructuringLayout) {
    run_cases(SpecLayout::Restructuring, {
        {"4,Z|10,3\r\n10,L|1,5\r\n\r\n 6 , r | 6 , 4 ", "", "4Z10+3;10L1+5;6R6+4"},
        {"3,L|1,5,9", "", "3L1+5"},
        {"4,Z|10,3\n10,L|1,5\n", "", "4Z10+3;10L1+5"},
        {"10,L 5,6", "Incorrect specification line 1", ""},
        {"\r\n10 L|5,6", "Incorrect specifications line 2", ""},
        {"10,L|5", "Incorrect specifications in line 1", ""},
        {"10,Q|5,6", "A specification line does not have a L/R/Z flag.", ""},
        {"0,L|5,6", "A specification line has a blank value.", ""},
        {"10,L|0,6", "Incorrect specification in line 1", ""},
        {"1,L|1,1\r\n10,L|5,-1", "Incorrect specification in line 2", ""},
        {"", "", ""},
    });
}

// A spec whose one record could not be held in memory is refused at the line
// that passes the limit, before any source is read: a width of 10^29 used to
// write one record for ever, one of hundreds of digits read as 0.
TEST(ReadSpec, RecordsPastTheLineLimitAreRefused) {
    const std::string huge = "1" + std::string(400, '0');
    auto past = [](int line) {
        return "The record up to line " + std::to_string(line) +
               " of the spec file is larger than 1073741824 (1 GiB), the most one line or record may hold.";
    };
    run_cases(SpecLayout::CommaToFixed, {
        {"1" + std::string(29, '0') + ",Z", past(1), ""},
        {"8,L\r\n" + huge + ",R", past(2), ""},
        {"600000000,L\r\n\r\n600000000,L", past(3), ""},
        {"1073741824,L", "", "1073741824L"},
    });
    run_cases(SpecLayout::FixedToComma, {
        {"1,1073741824", "", "1+1073741824C"},
        {"2,1073741824", past(1), ""},
        {huge + ",1", past(1), ""},
        {"1,600000000\r\n1,600000000", past(2), ""},
    });
    run_cases(SpecLayout::Restructuring, {
        {"1,L|1073741824,1", "", "1L1073741824+1"},
        {"1,L|1,1073741825", past(1), ""},
        {"1073741825,L|1,1", past(1), ""},
        {"1,L|1," + huge, past(1), ""},
        {"600000000,L|1,1\r\n1,L|1,600000000", past(2), ""},
    });
}

TEST(ReadSpec, UnreadableFilesAreNotValid) {
    TempDir dir;
    std::filesystem::create_directory(dir.path("folder"));
    for (const std::string& path : {std::string(), dir.path("missing.txt"), dir.path("folder")})
        for (auto layout : {SpecLayout::FixedToComma, SpecLayout::CommaToFixed, SpecLayout::Restructuring}) {
            FieldTable t;
            EXPECT_EQ(read_spec(path, layout, t), "Specification File is not valid.") << path;
        }
}

TEST(ReadSpec, HoldsAtMost201Definitions) {
    TempDir dir;
    std::string lines201, ctf201;
    for (int i = 0; i < 201; ++i) {
        lines201 += "1,1\r\n";
        ctf201 += "1,L\r\n";
    }
    FieldTable t;
    EXPECT_EQ(read_spec(dir.write("a.txt", lines201), SpecLayout::FixedToComma, t), "");
    EXPECT_EQ(t.fields.size(), 201u);
    // Blank lines do not count toward the limit of definitions...
    EXPECT_EQ(read_spec(dir.write("b.txt", "\r\n" + lines201), SpecLayout::FixedToComma, t), "");
    // ...but a 202nd definition is refused, naming its line, never dropped.
    EXPECT_EQ(read_spec(dir.write("c.txt", lines201 + "\r\n2,2"), SpecLayout::FixedToComma, t),
              "The spec file defines more than 201 fields; at most 201 are allowed. "
              "The first field over the limit is on line 203");
    EXPECT_TRUE(t.fields.empty());
    EXPECT_NE(read_spec(dir.write("d.txt", lines201 + "1,L|1,1"), SpecLayout::Restructuring, t), "");
    // In the comma-to-fixed layout positions are line numbers: a line past 201 is
    // over the limit, trailing blank lines are not.
    EXPECT_EQ(read_spec(dir.write("e.txt", ctf201 + "\r\n  \r\n"), SpecLayout::CommaToFixed, t), "");
    EXPECT_EQ(t.fields.size(), 201u);
    EXPECT_EQ(read_spec(dir.write("f.txt", "\r\n" + ctf201), SpecLayout::CommaToFixed, t),
              "The spec file defines more than 201 fields; at most 201 are allowed. "
              "The first field over the limit is on line 202");
}

} // namespace
} // namespace tabrino
