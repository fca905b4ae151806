#include <gtest/gtest.h>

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

} // namespace
} // namespace tabrino
