#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/temp_files.h"

namespace tabrino {
namespace {

// A temporary folder that cannot be made fails the test instead of standing in
// for the shared folder, which the destructor would then empty.
TEST(TempDir, ThatCannotBeMadeFailsInsteadOfTakingTheSharedFolder) {
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old != nullptr ? old : "";
    ::setenv("TMPDIR", "/proc", 1); // a folder no one can make folders in
    EXPECT_THROW(testing::TempDir dir, std::runtime_error);
    if (old != nullptr)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    testing::TempDir fine;
    EXPECT_TRUE(std::filesystem::is_directory(fine.root()));
    EXPECT_NE(fine.root(), std::filesystem::temp_directory_path());
}

} // namespace
} // namespace tabrino
