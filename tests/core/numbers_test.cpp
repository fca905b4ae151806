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

} // namespace
} // namespace tabrino
