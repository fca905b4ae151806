#include <gtest/gtest.h>

#include "core/numbers.h"

namespace tabrino {
namespace {

TEST(LeadingNumber, ReadsTheNumberAtTheStart) {
    const std::vector<std::pair<std::string, double>> cases = {
        {"10,N", 10},   {" 12 ", 12},   {"1 0", 10},    {"abc", 0},      {"", 0},
        {"-3", -3},     {"+4", 4},      {"2.5", 2.5},   {".5", 0.5},     {"0.5x", 0.5},
        {"\t7\n", 7},   {"- 5", -5},    {"1e3", 1},     {"1.2.3", 1.2},  {"-", 0},
        {"12abc", 12},  {"--1", 0},     {"3-4", 3},     {"00025", 25},   {".", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(leading_number(text), value) << '"' << text << '"';
}

// Hundreds of digits are more than a double holds: such a number is larger than
// any count, never 0 (which would read as "no number").
TEST(LeadingNumber, NumbersPastAnyCountAreNeverZero) {
    const std::string huge = "1" + std::string(400, '0');
    EXPECT_GT(leading_number(huge), 1e300);
    EXPECT_LT(leading_number(" -" + huge + ".5x"), -1e300);
    EXPECT_EQ(leading_number("0." + std::string(400, '0') + "1"), 0.0);
    EXPECT_EQ(leading_number(std::string(400, '0') + "7"), 7.0);
    struct Case {
        std::string text;
        bool beyond;
    };
    const std::vector<Case> cases = {
        {"1000000000000000000", false}, {"-1000000000000000000", false}, {"1000000000000000000.5", false},
        {"1000000000000000001", true},  {"18446744073709551617", true},  {huge, true},
        {"-" + huge, true},             {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(beyond_any_count(c.text), c.beyond) << c.text;
    // A number already read tells only as far as a double does.
    EXPECT_TRUE(beyond_any_count(leading_number(huge)));
    EXPECT_TRUE(beyond_any_count(leading_number("-18446744073709551617")));
    EXPECT_FALSE(beyond_any_count(leading_number("1000000000000000000")));
    EXPECT_EQ(too_large_number("The width"), "The width is too large: at most 1000000000000000000.");
}

} // namespace
} // namespace tabrino
