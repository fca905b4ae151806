#include <gtest/gtest.h>

#include "core/split_fields.h"

namespace tabrino {
namespace {

// A field written as its text with a leading * when quoted.
std::vector<std::string> show(const std::vector<Field>& fields) {
    std::vector<std::string> out;
    for (const Field& f : fields)
        out.push_back((f.quoted ? "*" : "") + std::string(f.text));
    return out;
}

struct SplitCase {
    std::string source; // the whole source; the first line is split
    std::vector<std::string> fields;
    std::string rest;   // what the source holds after the record
};

TEST(SplitFields, FollowsTheSplittingRule) {
    const std::vector<SplitCase> cases = {
        {"a,b,c", {"a", "b", "c"}, ""},
        {"\"a\",\"b\",\"c\"", {"*a", "*b", "*c"}, ""},
        {"\"a,b\",c", {"*a,b", "c"}, ""},
        {"\"a\"\"b\",c", {"*a\"\"b", "c"}, ""},
        {"\"a\",b\",c", {"*a", "b\"", "c"}, ""},
        {" \"a\",b", {" \"a\"", "b"}, ""},
        {"a,,b", {"a", "", "b"}, ""},
        {",a", {"", "a"}, ""},
        {"a,b,", {"a", "b"}, ""},
        {",", {""}, ""},
        {",,", {"", ""}, ""},
        {"\"\",x", {"*", "x"}, ""},
        {"\"\"", {"*"}, ""},
        {"", {}, ""},
        {"\"ab\"cd,e\r\nf\"", {"*ab\"cd,e\r\nf"}, ""},
        {"x,\"\r\ny\"", {"x", "*\r\ny"}, ""},
        {"x,\"first part\r\nsecond part\",y\r\nnext", {"x", "*first part\r\nsecond part", "y"}, "next"},
        {"\"one\r\ntwo\r\nthree\",z\r\nafter", {"*one\r\ntwo\r\nthree", "z"}, "after"},
        {std::string("\"a\0b\xe9\",c", 8), {std::string("*a\0b\xe9", 5), "c"}, ""},
    };
    FieldSplitter splitter;
    std::vector<Field> fields;
    for (const auto& c : cases) {
        LineReader source = LineReader::from_text(c.source);
        std::string_view line;
        if (!source.next_line(line))
            line = {};
        ASSERT_EQ(splitter.split(line, source, fields), SplitResult::Ok) << c.source;
        EXPECT_EQ(show(fields), c.fields) << c.source;
        std::string rest;
        std::string_view more;
        while (source.next_line(more))
            rest += std::string(more);
        EXPECT_EQ(rest, c.rest) << c.source;
    }
}

TEST(SplitFields, FailsWhenTheSourceEndsInsideAQuotedField) {
    for (std::string source : {"x,\"open", "\"a\r\nb", "x,\"", "\""}) {
        LineReader reader = LineReader::from_text(source);
        std::string_view line;
        ASSERT_TRUE(reader.next_line(line));
        FieldSplitter splitter;
        std::vector<Field> fields;
        EXPECT_EQ(splitter.split(line, reader, fields), SplitResult::OpenQuotedField) << source;
    }
}

TEST(SplitFields, BlankRestCanEndTheRecord) {
    LineReader reader = LineReader::from_text("\"a\r\nb\",c,   ");
    std::string_view line;
    ASSERT_TRUE(reader.next_line(line));
    FieldSplitter splitter;
    std::vector<Field> fields;
    SplitOptions options;
    options.blank_rest_ends = true;
    ASSERT_EQ(splitter.split(line, reader, fields, options), SplitResult::Ok);
    EXPECT_EQ(show(fields), (std::vector<std::string>{"*a\r\nb", "c"}));
}

} // namespace
} // namespace tabrino
