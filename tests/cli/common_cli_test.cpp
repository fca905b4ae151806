#include <gtest/gtest.h>
#include <sstream>

#include "support/run_cli.h"

namespace tabrino {
namespace {

using testing::run_cli;

TEST(CommonCli, HelpAndVersion) {
    auto r = run_cli({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Tabrino 5.0 (07-Feb-97)\n");
    r = run_cli({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("tab2csv"), std::string::npos);
    r = run_cli({"tab2csv", "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--yes"), std::string::npos);
    r = run_cli({});
    EXPECT_EQ(r.status, 2);
}

// The method list's rows with a subcommand: its name and the window it runs as.
struct ListedCommand {
    const char* window;
    const char* name; // nullptr for a method without a subcommand
};
constexpr ListedCommand kListed[] = {
#define TABRINO_COMMAND(name, setup) name
#define TABRINO_NO_COMMAND nullptr
#define TABRINO_METHOD(window, caption, entry, placement, traits, WindowClass, command) {window, command},
#include "methods/method_list.h"
#undef TABRINO_METHOD
#undef TABRINO_NO_COMMAND
#undef TABRINO_COMMAND
};

// The subcommands are the method list's, in its order; each answers --help and
// names the window whose run it is.
TEST(CommonCli, EverySubcommandOfTheMethodList) {
    std::vector<std::string> expected;
    for (const ListedCommand& c : kListed)
        if (c.name != nullptr)
            expected.emplace_back(c.name);
    auto r = run_cli({"--help"});
    ASSERT_EQ(r.status, 0);
    std::istringstream lines(r.out.substr(r.out.find("Subcommands:")));
    std::vector<std::string> listed;
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && !line.empty())
        listed.push_back(line.substr(2, line.find(' ', 2) - 2));
    EXPECT_EQ(listed, expected);

    for (const ListedCommand& c : kListed) {
        if (c.name == nullptr)
            continue;
        r = run_cli({c.name, "--help"});
        EXPECT_EQ(r.status, 0) << c.name;
        const std::string description = r.out.substr(0, r.out.find('\n'));
        EXPECT_TRUE(description.ends_with("(" + std::string(c.window) + ")")) << c.name << ": " << description;
        EXPECT_NE(r.out.find("Usage: tabrino-cli " + std::string(c.name) + " "), std::string::npos) << r.out;
    }
}

// Every subcommand reads its source by the encoding and line ends asked for, or
// by what the source's start says.
TEST(CommonCli, EncodingAndLineEnds) {
    testing::TempDir dir;
    const std::string lf = dir.write("lf.txt", "a\tb\nc\td\n");
    const std::string utf16 = dir.write("u16.txt", std::string("\xFF\xFE" "a\0\t\0\xE9\0\r\0\n\0", 12));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err; // a part of standard error
    };
    const std::vector<Case> cases = {
        {{"tab2csv", lf, "-"}, 0, "\"a\",\"b\"\r\n\"c\",\"d\"\r\n", "Counter: 2"},
        {{"tab2csv", "--line-ends", "cr", lf, "-"}, 0, "\"a\",\"b\nc\",\"d\n\"\r\n", "Counter: 1"},
        {{"tab2csv", "--line-ends", "LF", lf, "-"}, 0, "\"a\",\"b\"\r\n\"c\",\"d\"\r\n", ""},
        {{"tab2csv", utf16, "-"}, 0, "\xEF\xBB\xBF\"a\",\"\xC3\xA9\"\r\n",
         "The source is UTF-16LE text; it is written as UTF-8 with a byte-order mark."},
        {{"tab2csv", "--encoding", "western", utf16, "-"}, 0, std::string("\"\xFF\xFE" "a\0\",\"\0\xE9\0\"\r\n\"\0\n\0\"\r\n", 21), ""},
        {{"tab2csv", "--encoding", "latin9", lf, "-"}, 2, "", "--encoding"},
        {{"wrap", "--line-ends", "crlf", "--width", "5", lf, "-"}, 2, "", "--line-ends"},
    };
    for (const Case& c : cases) {
        auto r = run_cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1] << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[1];
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace tabrino
